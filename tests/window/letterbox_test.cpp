// The letterbox: where the design screen lands in a window of any shape, and pointer positions
// mapped back through it.
#include <gtest/gtest.h>

#include "platform/window/letterbox.hpp"

namespace gb {
namespace {

constexpr Vec2 kDesign{1080, 1920};

struct FitCase {
    const char* name;
    Vec2 drawable;
    int x, y, width, height;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class LetterboxFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LetterboxFit, PlacesTheScreenWholeAndCentred) {
    const FitCase& c = GetParam();
    const Letterbox box = Letterbox::Fit(c.drawable, kDesign);
    EXPECT_EQ(box.x, c.x);
    EXPECT_EQ(box.y, c.y);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, c.height);
}

// Sizes checked by reading back real windows of these sizes.
INSTANTIATE_TEST_SUITE_P(
    Window, LetterboxFit,
    ::testing::Values(FitCase{"WideWindowBarsLeftAndRight", {1000, 700}, 303, 0, 394, 700},
                      FitCase{"TallWindowBarsAboveAndBelow", {400, 900}, 0, 94, 400, 711},
                      FitCase{"HalfSizeFillsTheWindow", {540, 960}, 0, 0, 540, 960},
                      FitCase{"DoubleSizeFillsTheWindow", {2160, 3840}, 0, 0, 2160, 3840},
                      FitCase{"EmptyWindowShowsNothing", {0, 0}, 0, 0, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Letterbox, MapsWindowPointsToDesignPixelsFromTheBottomLeft) {
    const Letterbox box = Letterbox::Fit({1000, 700}, kDesign);
    const Vec2 same{1, 1};
    // The box's corners and centre.
    EXPECT_EQ(box.ToDesign({303, 0}, same, kDesign), Vec2(0, 1920));
    EXPECT_EQ(box.ToDesign({303 + 394, 700}, same, kDesign), Vec2(1080, 0));
    const Vec2 centre = box.ToDesign({303 + 197, 350}, same, kDesign);
    EXPECT_NEAR(centre.x, 540, 0.01);
    EXPECT_NEAR(centre.y, 960, 0.01);
    EXPECT_TRUE(box.Shows({303, 0}, same));
    EXPECT_TRUE(box.Shows({303 + 394, 700}, same));
    // The bars are no part of the game; points on them lie beyond the screen's edges.
    EXPECT_FALSE(box.Shows({100, 350}, same));
    EXPECT_FALSE(box.Shows({900, 350}, same));
    EXPECT_LT(box.ToDesign({100, 350}, same, kDesign).x, 0);
    EXPECT_GT(box.ToDesign({900, 350}, same, kDesign).x, 1080);
}

TEST(Letterbox, ScalesWindowCoordinatesOfHighDensityDisplays) {
    // Window units of half a drawable pixel: the window reports 500 x 350 for 1000 x 700 pixels.
    const Letterbox box = Letterbox::Fit({1000, 700}, kDesign);
    const Vec2 centre = box.ToDesign({250, 175}, {2, 2}, kDesign);
    EXPECT_NEAR(centre.x, 540, 0.01);
    EXPECT_NEAR(centre.y, 960, 0.01);
    EXPECT_FALSE(box.Shows({100, 175}, {2, 2}));
}

}  // namespace
}  // namespace gb
