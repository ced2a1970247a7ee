// The UI hit test: which target lies topmost under a point, which targets do not count, where
// rects land on the screen (screen canvases with their scale factor, world canvases through an
// orthographic camera), and the is-the-pointer-over-the-UI query.
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/camera.hpp"
#include "tests/platform/ui/ui_test_support.hpp"
#include "tests/support/named_case.hpp"
#include "util/quillmark_utilities.hpp"

namespace gb::uitest {
namespace {

using UiHitTest = UiTest;

// --- Topmost first ----------------------------------------------------------------------------

struct OrderCase : gb::testing::NamedCase {
    // The lambdas are not members of the fixture, so they reach its helpers through this
    // reference, and those helpers have to be public.
    std::function<void(UiTest&)> build;  // builds the scene; targets are 100x100 at the centre
    std::vector<std::string> hits;       // every target under the centre, topmost first
};

class HitOrder : public UiTest, public ::testing::WithParamInterface<OrderCase> {};

// Checks the full list and then the single topmost name, so the two queries cannot drift apart. A
// hit without an object is listed as "?", which makes the comparison fail instead of dereferencing
// null.
TEST_P(HitOrder, ListsTargetsUnderThePointTopmostFirst) {
    GetParam().build(*this);
    std::vector<UiHit> hits;
    Events().RaycastAll(kCentre, hits);
    std::vector<std::string> names;
    for (const UiHit& h : hits) names.push_back(h.object ? h.object->name : "?");
    EXPECT_EQ(names, GetParam().hits);
    // With no hits expected the name must be empty; the check on empty() also keeps front() off an
    // empty vector.
    EXPECT_EQ(TopmostName(kCentre), GetParam().hits.empty() ? "" : GetParam().hits.front());
}

INSTANTIATE_TEST_SUITE_P(Cases, HitOrder, ::testing::Values(
    OrderCase{"LaterSiblingOnTop", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        ui.Image("First", c);
        ui.Image("Second", c);
    }, {"Second", "First"}},
    OrderCase{"ChildOverParentAndParentsLaterSibling", [](UiTest& ui) {
        // The order is depth first: Parent, then its Child, then Sibling, each over the one
        // before. Read from the top that is Sibling, Child, Parent.
        SceneObject& c = ui.ScreenCanvas("C");
        SceneObject& p = ui.Image("Parent", c);
        ui.Image("Child", p);
        ui.Image("Sibling", c);
    }, {"Sibling", "Child", "Parent"}},
    OrderCase{"SiblingIndexChangeReorders", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        ui.Image("First", c);
        // Moves Second to the front of the sibling order, which puts it underneath although it was
        // made later.
        ui.Image("Second", c).SetAsFirstSibling();
    }, {"First", "Second"}},
    OrderCase{"HigherSortingOrderWinsOverCreationOrder", [](UiTest& ui) {
        // The high canvas is made first on purpose: by age alone the newer one would win, as the
        // next case shows.
        ui.Image("OnTop", ui.ScreenCanvas("High", 5));
        ui.Image("Below", ui.ScreenCanvas("Low", 0));
    }, {"OnTop", "Below"}},
    OrderCase{"EqualOrderNewerCanvasOnTop", [](UiTest& ui) {
        ui.Image("Older", ui.ScreenCanvas("A"));
        ui.Image("Newer", ui.ScreenCanvas("B"));
    }, {"Newer", "Older"}},
    OrderCase{"NestedCanvasIsPartOfItsRoot", [](UiTest& ui) {
        SceneObject& outer = ui.ScreenCanvas("Outer", 0);
        SceneObject& inner = ui.S().CreateObject("Inner", &outer);
        // A nested canvas's own order does not lift it out of its root: even at 99 it stays
        // beneath AfterInner, a later sibling.
        inner.AddComponent<Canvas>().sortingOrder = 99;
        ui.Image("InInner", inner);
        ui.Image("AfterInner", outer);
    }, {"AfterInner", "InInner"}},
    OrderCase{"TextLabelsTakeNoHitsByDefault", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        ui.Image("Image", c);
        SceneObject& text = ui.S().CreateObject("Text", &c);
        // Left at its defaults. If it took hits it would be listed between HitText and Image.
        text.AddComponent<TextLabel>();
        SceneObject& hitText = ui.S().CreateObject("HitText", &c);
        hitText.AddComponent<TextLabel>().raycastTarget = true;
    }, {"HitText", "Image"}},
    OrderCase{"ImageWithoutRaycastTargetPassesThrough", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        ui.Image("Under", c);
        ui.Image("Over", c).GetComponent<UiImage>()->raycastTarget = false;
    }, {"Under"}},
    OrderCase{"DisabledImageAndInactiveObjectPassThrough", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        ui.Image("Under", c);
        ui.Image("Disabled", c).GetComponent<UiImage>()->SetEnabled(false);
        ui.Image("Inactive", c).SetActive(false);
    }, {"Under"}},
    OrderCase{"ImageOutsideAnyCanvasIsNoTarget", [](UiTest& ui) {
        // Loose has no canvas above it, so the image below it belongs to no canvas and is not a
        // target.
        SceneObject& loose = ui.S().CreateObject("Loose");
        ui.Image("Free", loose);
    }, {}},
    OrderCase{"DisabledCanvasShowsNothing", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        ui.Image("Image", c);
        // Only the component is switched off; the canvas object and the image stay active.
        c.GetComponent<Canvas>()->SetEnabled(false);
    }, {}},
    OrderCase{"NonBlockingGroupLetsThroughItsWholeSubtree", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        ui.Image("Under", c);
        SceneObject& over = ui.Image("Over", c);
        // Covers the object carrying the group as well as everything below it, so neither Over nor
        // OverChild is listed.
        over.AddComponent<FadeGroup>().blocksRaycasts = false;
        ui.Image("OverChild", over);
    }, {"Under"}},
    OrderCase{"DisabledNonBlockingGroupCountsForNothing", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        SceneObject& over = ui.Image("Over", c);
        auto& group = over.AddComponent<FadeGroup>();
        group.blocksRaycasts = false;
        group.SetEnabled(false);
    }, {"Over"}},
    OrderCase{"TransparentTargetsStillTakeHits", [](UiTest& ui) {
        SceneObject& c = ui.ScreenCanvas("C");
        SceneObject& over = ui.Image("Over", c);
        // Alpha 0 in the group and in the image's own colour: hits depend on the raycast flags,
        // not on whether anything can be seen.
        over.AddComponent<FadeGroup>().alpha = 0;
        over.GetComponent<UiImage>()->color.a = 0;
    }, {"Over"}},
    OrderCase{"GroupAboveTheCanvasCounts", [](UiTest& ui) {
        // The chain of groups does not stop at the canvas: one on the canvas's parent still counts
        // for the image.
        SceneObject& holder = ui.S().CreateObject("Holder");
        holder.AddComponent<FadeGroup>().blocksRaycasts = false;
        SceneObject& c = ui.S().CreateObject("C", &holder);
        c.AddComponent<Canvas>();
        ui.Image("Image", c);
    }, {}}),
    gb::testing::CaseName);

// --- Where rects land -------------------------------------------------------------------------

struct PointCase : gb::testing::NamedCase {
    // In screen pixels, with the origin at the bottom left and y pointing up.
    Vec2 point;
    bool hit;
};

// On a canvas of scale factor 2 a canvas unit is two pixels. A parent at (-270, -480) sits on the
// screen's bottom-left corner; a 100x50 image with its pivot at its bottom-left lies 200 right of
// and 100 above it: pixels x 400..600, y 200..300.
class ScreenRects : public UiTest, public ::testing::WithParamInterface<PointCase> {
public:
    void SetUp() override {
        // Overriding SetUp replaces the base version, which therefore has to be called by hand
        // before the scene is built.
        UiTest::SetUp();
        SceneObject& canvas = ScreenCanvas("C", 0, 2);
        SceneObject& corner = S().CreateObject("Corner", &canvas);
        corner.SetLocalPosition({-270, -480, 0});
        SceneObject& image = Image("Image", corner, {200, 100}, {100, 50});
        // Makes the rect reach right and up from its position. With a central pivot it would span
        // x 300..500 and y 150..250 instead.
        image.rect.pivot = {0, 0};
    }
};

// All edges count as inside: the corners at (400, 200) and (600, 300) both hit, while one pixel
// further out misses.
TEST_P(ScreenRects, ImageCoversItsScaledRect) {
    EXPECT_EQ(TopmostName(GetParam().point) == "Image", GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenRects, ::testing::Values(
    PointCase{"Inside", {500, 250}, true},
    PointCase{"BottomLeftCorner", {400, 200}, true},
    PointCase{"TopRightCorner", {600, 300}, true},
    PointCase{"JustLeft", {399, 250}, false},
    PointCase{"JustAbove", {500, 301}, false},
    // Read as pixels, the same layout would put the image at x 470..570, y 580..630.
    PointCase{"WhereUnscaledRectWouldBe", {520, 605}, false}),
    gb::testing::CaseName);

// The screen is 1080x1920 with the canvas origin in the middle, so (-540, -960) is pixel (0, 0).
// The 10x10 image there covers -5..5 on both axes: (2, 2) hits it and (10, 10) does not.
TEST_F(UiHitTest, ScreenCanvasCentreIsLocalOriginAndBottomLeftIsHalfTheScreenAway) {
    SceneObject& canvas = ScreenCanvas("C");
    Image("Centre", canvas, {0, 0}, {10, 10});
    Image("BottomLeft", canvas, {-540, -960}, {10, 10});
    EXPECT_EQ(TopmostName({540, 960}), "Centre");
    EXPECT_EQ(TopmostName({2, 2}), "BottomLeft");
    EXPECT_EQ(TopmostName({10, 10}), "");
}

// Turned, the bar reaches 10 to each side and 100 up and down. The point 90 up is hit only because
// of the turn, and the one 90 to the right would be hit only without it.
TEST_F(UiHitTest, RotatedElementIsHitOnItsTurnedRect) {
    SceneObject& canvas = ScreenCanvas("C");
    SceneObject& bar = Image("Bar", canvas, {0, 0}, {200, 20});
    bar.SetLocalEulerAngles({0, 0, 90});  // now 20 wide and 200 tall
    EXPECT_EQ(TopmostName(kCentre + Vec2{0, 90}), "Bar");
    EXPECT_EQ(TopmostName(kCentre + Vec2{90, 0}), "");
}

// --- World canvases ---------------------------------------------------------------------------

// An orthographic camera 10 in front of a world canvas, half-height 5 on the 1080x1920 screen:
// one world unit is 192 pixels and the canvas origin sits at the screen's centre.
class WorldCanvas : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        SceneObject& camObject = S().CreateObject("Camera");
        // The canvas below names no camera, so it is seen through the one with this tag.
        camObject.tag = "MainCamera";
        camObject.SetPosition({0, 0, -10});
        cam = &camObject.AddComponent<Camera>();
        cam->orthographic = true;
        // Half the visible height in world units: 1920 pixels over 10 units makes 192 pixels per
        // unit.
        cam->orthographicSize = 5;
        canvasObject = &S().CreateObject("World");
        canvasObject->AddComponent<Canvas>().renderMode = RenderMode::World;
        canvasObject->rect = {{4, 4}, {0.5f, 0.5f}, true};
        Image("Tile", *canvasObject, {1, 1}, {1, 1});
    }
    // Both pointers are set in SetUp and refer to things the scene holds; the fixture does not
    // delete them.
    Camera* cam = nullptr;
    SceneObject* canvasObject = nullptr;
};

TEST_F(WorldCanvas, RectIsProjectedThroughTheMainCamera) {
    // The tile spans world x and y 0.5..1.5: pixels 540 + 96 .. 540 + 288 and 960 + 96 .. 960 + 288.
    EXPECT_EQ(TopmostName({540 + 192, 960 + 192}), "Tile");
    // One pixel inside the left and top edges; the two checks after it lie one pixel outside the
    // same edges.
    EXPECT_EQ(TopmostName({540 + 97, 960 + 287}), "Tile");
    EXPECT_EQ(TopmostName({540 + 95, 960 + 192}), "");
    EXPECT_EQ(TopmostName({540 + 192, 960 + 289}), "");
}

// The scale acts on the tile's offset as well as its size: the centre moves from 1 to 2 and the
// half-width grows from 0.5 to 1. At 192 pixels per unit, 384 pixels from the middle is world 2,
// the new centre.
TEST_F(WorldCanvas, CanvasTransformAndCameraMoveTheRect) {
    canvasObject->SetLocalScale({2, 2, 1});  // the tile now spans world 1..3
    EXPECT_EQ(TopmostName({540 + 144, 960 + 144}), "");  // world 0.75, inside the unscaled tile
    EXPECT_EQ(TopmostName({540 + 384, 960 + 384}), "Tile");
    cam->Object().SetPosition({2, 2, -10});  // and the camera looks straight at it
    EXPECT_EQ(TopmostName(kCentre), "Tile");
}

// The other camera looks straight at the tile's centre (1, 1). Through the tagged camera the
// middle of the screen is world (0, 0), outside the tile, so the first hit proves that the named
// camera is used.
TEST_F(WorldCanvas, NamedCameraIsUsedAndACanvasBehindItIsNotSeen) {
    SceneObject& other = S().CreateObject("Other");
    other.SetPosition({1, 1, -10});
    auto& otherCam = other.AddComponent<Camera>();
    otherCam.orthographic = true;
    otherCam.orthographicSize = 5;
    canvasObject->GetComponent<Canvas>()->camera = otherCam;
    EXPECT_EQ(TopmostName(kCentre), "Tile");
    // An orthographic view gives the same screen x and y from either side, so the miss has to come
    // from a check of depth, not of position.
    other.SetPosition({1, 1, 10});  // past the canvas: it lies behind the camera now
    EXPECT_EQ(TopmostName(kCentre), "");
}

// This point hits the tile in the projection test above; a disabled camera does not serve, even
// with the tag.
TEST_F(WorldCanvas, WithoutAnyCameraNothingIsHit) {
    cam->SetEnabled(false);
    EXPECT_EQ(TopmostName({540 + 192, 960 + 192}), "");
}

// The result is relative to the element passed in. For the canvas, 192 pixels right and 96 down
// give (1, -0.5); for the tile, the pixel over its own centre gives (0, 0).
TEST_F(WorldCanvas, ScreenPointMapsOntoAnElementsPlane) {
    const Canvas& canvas = *canvasObject->GetComponent<Canvas>();
    Vec2 local;
    // Asserted, not just expected, because the checks on local mean something only after a
    // successful call.
    ASSERT_TRUE(canvas.ScreenToLocalPoint(*canvasObject, {540 + 192, 960 - 96}, local));
    EXPECT_NEAR(local.x, 1.0f, 1e-5f);
    EXPECT_NEAR(local.y, -0.5f, 1e-5f);
    ASSERT_TRUE(canvas.ScreenToLocalPoint(*S().Find("World/Tile"), {540 + 192, 960 + 192}, local));
    EXPECT_NEAR(local.x, 0.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
}

// --- Is the pointer over the UI ---------------------------------------------------------------

TEST_F(UiHitTest, PointerOverUiFollowsThePointerPosition) {
    // The image covers 100x100 around the centre. Nothing is pressed and no frame is run between a
    // move and the query, so the answer has to follow the pointer's position alone.
    Image("Button", ScreenCanvas("C"));
    In().Move(kCentre);
    EXPECT_TRUE(Quillmark::Utilities::IsPointerOverUIObject());
    In().Move({10, 10});
    EXPECT_FALSE(Quillmark::Utilities::IsPointerOverUIObject());
}

// A plain TEST, so no fixture sets up a scene. The assertion makes sure that no event system is
// left alive, since the query has to answer false with none to ask.
TEST(PointerOverUi, FalseWithNoSceneAlive) {
    ASSERT_EQ(UiEventSystem::Current(), nullptr);
    EXPECT_FALSE(Quillmark::Utilities::IsPointerOverUIObject());
}

}  // namespace
}  // namespace gb::uitest
