// Buttons and their level-data bindings: a click calls the bound operation with its arguments,
// bad bindings are refused at load with the place named, a template's binding points at its own
// instance, and a binding whose target is gone is reported when clicked.
#include <gtest/gtest.h>

#include "platform/data/level_data.hpp"
#include "platform/ui/button.hpp"
#include "tests/platform/ui/ui_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::uitest {
namespace {

using ButtonTest = UiTest;

// A canvas with a bar (an image at fill 0.5) and a button at the centre bound by `onClick`.
std::string ButtonLevel(const std::string& onClick) {
    // The argument is pasted in as raw JSON, so it must be a whole array; "[]" gives a button with
    // no bindings. The card's face takes no raycasts and sits 300 above the card, so a tap on a
    // card reaches the card's own button.
    return R"({"format": 1, "scene": "buttons",
      "templates": {
        "card": { "name": "Card", "rect": {"size": [100, 100]},
                  "components": [ {"type": "UiImage"},
                                  {"type": "Button", "onClick": [{"target": "component:face/UiImage",
                                                                  "call": "SetFillAmount", "args": [0]}]} ],
                  "children": [ {"id": "face", "name": "Face", "position": [0, 300, 0],
                                 "components": [ {"type": "UiImage", "raycastTarget": false} ]} ] }
      },
      "objects": [ { "id": "canvas", "name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
        { "id": "bar", "name": "Bar", "position": [300, 0, 0],
          "components": [ {"type": "UiImage", "fillAmount": 0.5} ] },
        { "id": "button", "name": "Button", "rect": {"size": [100, 100]},
          "components": [ {"type": "UiImage"}, {"type": "Button", "onClick": )" +
           onClick + R"(} ] } ] } ] })";
}

// Runs a level read from JSON text, so the bindings go through the loader instead of being put
// together in code with ButtonBinding::To.
class ButtonLevelTest : public UiTest {
public:
    // Must come before anything is read from the scene, since it puts a new engine in place of the
    // current one; objects taken from the earlier engine must not be used afterwards. The
    // assertion inside leaves by a plain return, so this has to stay a void function.
    void Load(const std::string& onClick) {
        auto result = LoadLevelText(ButtonLevel(onClick), "buttons.json", ".");
        // The streamed text is only evaluated when the assertion fails, so front() is not called
        // on the empty error list of a good level.
        ASSERT_TRUE(result.level) << result.errors.front();
        // The level is moved into a shared pointer to const: the engine gets it read-only, and
        // result.level is empty from here on.
        engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(result.level)), nullptr);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
    }
    // Looks the bar up by its path on each call, so no pointer is kept between calls. The results
    // are used unchecked: a level with Canvas/Bar must have been loaded.
    float BarFill() { return S().Find("Canvas/Bar")->GetComponent<UiImage>()->FillAmount(); }
    // A click takes a press and a release; both land on the same point here.
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }
};

// The order shows in the result: 0.25 and then 3, held to 1, ends at 1. Run the other way round,
// the bar would end at 0.25.
TEST_F(ButtonLevelTest, ClickCallsEveryBindingInOrderWithItsArgument) {
    Load(R"([{"target": "component:bar/UiImage", "call": "SetFillAmount", "args": [0.25]},
             {"target": "component:bar/UiImage", "call": "SetFillAmount", "args": [3]}])");
    // Still the level's own value: loading resolves the bindings but does not call them.
    EXPECT_FLOAT_EQ(BarFill(), 0.5f);
    Tap(kCentre);
    // The second call wins, and the image holds its fill to 0..1.
    EXPECT_FLOAT_EQ(BarFill(), 1.0f);
}

TEST_F(ButtonLevelTest, ClickOffTheButtonCallsNothing) {
    Load(R"([{"target": "component:bar/UiImage", "call": "SetFillAmount", "args": [0.25]}])");
    // The button is 100 high around the centre and so reaches 50 up; a point 200 up misses it. The
    // tap on the centre afterwards shows that the binding does work, so the unchanged 0.5 came
    // from the miss.
    Tap(kCentre + Vec2{0, 200});
    EXPECT_FLOAT_EQ(BarFill(), 0.5f);
    Tap(kCentre);
    EXPECT_FLOAT_EQ(BarFill(), 0.25f);
}

// Both cards come from one template whose binding names "face". Each copy must resolve that id to
// its own child, or a tap on one card would change the face of the other.
TEST_F(ButtonLevelTest, TemplateBindingTargetsItsOwnInstance) {
    // The level is needed only for its canvas and its "card" template; its own button gets no
    // bindings.
    Load("[]");
    const ObjectTemplate& card = *engine->Level().FindTemplate("card");
    SceneObject& canvas = *S().Find("Canvas");
    SceneObject& left = S().Instantiate(card, {-300, -500, 0}, kIdentityQuat, &canvas);
    SceneObject& right = S().Instantiate(card, {300, -500, 0}, kIdentityQuat, &canvas);
    // The cards are 600 apart and 100 wide, so this point lies on the right one alone. Its binding
    // sets the fill to 0, while the left face keeps the 1 it started with.
    Tap(kCentre + Vec2{300, -500});
    EXPECT_FLOAT_EQ(right.FindChild("Face")->GetComponent<UiImage>()->FillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(left.FindChild("Face")->GetComponent<UiImage>()->FillAmount(), 1.0f);
}

// A binding can outlive its target. The click must then log the button's path, the binding's index
// and the operation, and still go on to the bindings after it.
TEST_F(ButtonTest, BindingToADestroyedTargetIsReportedAtClick) {
    SceneObject& canvas = ScreenCanvas("C");
    SceneObject& bar = Image("Bar", canvas, {300, 0});
    SceneObject& other = Image("Other", canvas, {-300, 0});
    SceneObject& button = Image("Button", canvas);
    auto& b = button.AddComponent<Button>();
    b.onClick.push_back(ButtonBinding::To(*bar.GetComponent<UiImage>(), "SetFillAmount", {0.5}));
    b.onClick.push_back(ButtonBinding::To(*other.GetComponent<UiImage>(), "SetFillAmount", {0.5}));
    // Emptied first, so that the 0.5 at the end can only come from the second binding.
    other.GetComponent<UiImage>()->SetFillAmount(0);
    S().Destroy(bar);
    // Frames run between the destruction and the click, so the click comes when the bar is already
    // gone.
    Frames();
    Press(kCentre);
    Release(kCentre);
    EXPECT_TRUE(engine->GetLog().Contains("Button C/Button: onClick[0]: the target of SetFillAmount no longer exists"));
    EXPECT_FLOAT_EQ(other.GetComponent<UiImage>()->FillAmount(), 0.5f);
}

// --- Refused at load --------------------------------------------------------------------------

struct BadBinding : gb::testing::NamedCase {
    // JSON for the whole onClick array, passed to ButtonLevel unchanged.
    const char* onClick;
    const char* error;  // part of the first error
};

// Needs no UiTest: a refused level never gets as far as an engine, so the loader's result is all
// there is to look at.
class RefusedBinding : public ::testing::TestWithParam<BadBinding> {};

// Looks for a part of the first error only, so a case can leave out the long path before it. Texts
// that start with a key such as ".args[0]" also pin down which part of the binding is blamed.
TEST_P(RefusedBinding, NamesThePlaceAndWhatIsWrong) {
    const auto result = LoadLevelText(ButtonLevel(GetParam().onClick), "buttons.json", ".");
    ASSERT_FALSE(result.level);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_NE(result.errors.front().find(GetParam().error), std::string::npos) << result.errors.front();
}

// The indices follow the layout in ButtonLevel: the canvas is object 0, the button is its child 1
// after the bar, and Button is component 1 after UiImage. Reordering any of these there changes
// this path.
constexpr const char* kAt = "buttons.json: $.objects[0].children[1].components[1].onClick[0]";

// Leaving "args" out counts as passing none, hence "got 0". A string such as "object:nowhere" is
// read as a reference and fails on its id, while a plain "x" fails on its type.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedBinding, ::testing::Values(
    BadBinding{"UnknownOperation", R"([{"target": "component:bar/UiImage", "call": "Fill", "args": []}])",
               ".call: UiImage has no public operation \"Fill\""},
    BadBinding{"TooFewArguments", R"([{"target": "component:bar/UiImage", "call": "SetFillAmount"}])",
               "UiImage.SetFillAmount takes 1 argument, got 0"},
    BadBinding{"TooManyArguments", R"([{"target": "component:bar/UiImage", "call": "SetFillAmount", "args": [1, 2]}])",
               "UiImage.SetFillAmount takes 1 argument, got 2"},
    BadBinding{"WrongKindOfArgument", R"([{"target": "component:bar/UiImage", "call": "SetFillAmount", "args": ["x"]}])",
               ".args[0]: UiImage.SetFillAmount takes a float, got \"x\""},
    BadBinding{"ArgumentNamingNothing", R"([{"target": "component:bar/UiImage", "call": "SetFillAmount", "args": ["object:nowhere"]}])",
               ".args[0]: no object with the id \"nowhere\""},
    BadBinding{"TargetIsAnObject", R"([{"target": "object:bar", "call": "SetFillAmount", "args": [1]}])",
               ".target: expected a reference \"component:<id>/<Type>\", got \"object:bar\""},
    BadBinding{"TargetIsNull", R"([{"target": null, "call": "SetFillAmount", "args": [1]}])",
               ".target: expected a reference \"component:<id>/<Type>\"; null is not allowed here"},
    BadBinding{"TargetLacksTheComponent", R"([{"target": "component:bar/Button", "call": "Click"}])",
               ".target: the object \"bar\" has no Button component"},
    BadBinding{"OperationOfAnotherClass", R"([{"target": "component:canvas/Canvas", "call": "Click"}])",
               ".call: Canvas has no public operation \"Click\""},
    BadBinding{"MissingCall", R"([{"target": "component:bar/UiImage"}])", "expected a binding {\"target\""},
    BadBinding{"UnknownKey", R"([{"target": "component:bar/UiImage", "call": "SetFillAmount", "args": [1], "when": 2}])",
               ".when: a binding has \"target\", \"call\" and \"args\""}),
    gb::testing::CaseName);

// Compares the whole message, where the cases above search for a part, so the file name, the path
// and the text must join exactly.
TEST(RefusedBindingPath, ErrorsCarryTheFileAndTheBindingsPath) {
    const auto result = LoadLevelText(ButtonLevel(R"([{"target": "component:bar/UiImage", "call": "Fill"}])"),
                                      "buttons.json", ".");
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors.front(), std::string(kAt) + ".call: UiImage has no public operation \"Fill\"");
}

}  // namespace
}  // namespace gb::uitest
