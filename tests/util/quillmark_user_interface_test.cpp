// Quillmark.UserInterface: the canvas of a UI element is the outermost one above it.
#include "util/quillmark_user_interface.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "tests/util/util_test_support.hpp"

namespace {

class CanvasOfElement : public gb::utiltest::EmptyEngineTest {
public:
    void SetUp() override {
        EmptyEngineTest::SetUp();
        outerObject = &S().CreateObject("Outer");
        outer = &outerObject->AddComponent<gb::Canvas>();
        innerObject = &S().CreateObject("Inner", outerObject);
        inner = &innerObject->AddComponent<gb::Canvas>();
        element = &S().CreateObject("Element", innerObject);
    }
    gb::SceneObject *outerObject = nullptr, *innerObject = nullptr, *element = nullptr;
    gb::Canvas *outer = nullptr, *inner = nullptr;
};

TEST_F(CanvasOfElement, NestedInTwoCanvasesGivesTheOuterOne) {
    EXPECT_EQ(Quillmark::UserInterface::GetCanvasOfUIElement(*element), outer);
    EXPECT_EQ(Quillmark::UserInterface::GetCanvasOfUIElement(*innerObject), outer);
}

TEST_F(CanvasOfElement, CanvasOnTheElementItselfCounts) {
    gb::SceneObject& loose = S().CreateObject("Loose");
    auto& own = loose.AddComponent<gb::Canvas>();
    EXPECT_EQ(Quillmark::UserInterface::GetCanvasOfUIElement(loose), &own);
}

TEST_F(CanvasOfElement, NoCanvasAboveGivesNothing) {
    EXPECT_EQ(Quillmark::UserInterface::GetCanvasOfUIElement(S().CreateObject("Alone")), nullptr);
}

TEST_F(CanvasOfElement, CanvasesOnInactiveObjectsArePassedOver) {
    // With the element itself inactive, the canvases above it still count while they are active.
    element->SetActive(false);
    EXPECT_EQ(Quillmark::UserInterface::GetCanvasOfUIElement(*element), outer);
    // An inactive outer object hides everything below it: nothing is found.
    element->SetActive(true);
    outerObject->SetActive(false);
    EXPECT_EQ(Quillmark::UserInterface::GetCanvasOfUIElement(*element), nullptr);
}

TEST_F(CanvasOfElement, DisabledCanvasesStillCount) {
    outer->SetEnabled(false);
    EXPECT_EQ(Quillmark::UserInterface::GetCanvasOfUIElement(*element), outer);
}

}  // namespace
