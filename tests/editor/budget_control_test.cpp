// The budget and the spend as the player sees them: the texts, their rounding and the spend's
// colour, following every take, drag and return.
#include "tests/editor/editor_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::editortest {
namespace {

// The "pair" preset: 3 wheels at 50 and 1 block at 100, two stacks.
class BudgetControlTest : public EditorTest {
public:
    // The preset and the multiplier go into the level data, so both must be set before Play
    // creates the scene. The stacks are worth 3 * 50 + 100 = 250 in all; a multiplier of 0.5
    // therefore gives a budget of 125 and 0.6 gives 150.
    void PlayPair(float multiplier) {
        UsePresets({"pair"});
        UseMultiplier(multiplier);
        Play();
    }
    // Stack 0 holds the wheels and stack 1 the blocks. The last argument is the number of stacks
    // on show, which the position of a stack on the screen depends on.
    void PlaceWheel(int column, int row) { Place(0, column, row, 2); }
    void PlaceBlock(int column, int row) { Place(1, column, row, 2); }
};

// Going over the budget does not stop a part from being placed: the spend simply goes on rising
// and changes colour.
TEST_F(BudgetControlTest, HalfOfThreeAtFiftyAndOneAtAHundredIsABudgetOf125) {
    PlayPair(0.5f);
    EXPECT_FLOAT_EQ(Budget().m_Budget, 125);
    EXPECT_EQ(BudgetText().text, "Budget: $125");
    EXPECT_EQ(SpendText().text, "$0");
    EXPECT_EQ(SpendText().color, kGood);

    PlaceWheel(1, 1);
    EXPECT_EQ(SpendText().text, "$50");
    EXPECT_EQ(SpendText().color, kGood);

    PlaceWheel(3, 1);
    PlaceWheel(0, 0);
    // Three wheels and the block empty both stacks, so the spend reaches the full 250, twice the
    // budget.
    PlaceBlock(4, 0);
    EXPECT_FLOAT_EQ(Budget().m_CurrentSpend, 250);
    EXPECT_EQ(SpendText().text, "$250");
    EXPECT_EQ(SpendText().color, kBad);
    EXPECT_EQ(BudgetText().text, "Budget: $125");
    EXPECT_EQ(BudgetText().color, Rgba(1, 1, 1, 1)) << "the budget text keeps its own colour";
}

// Three wheels cost 150, the same as 0.6 of 250, which puts the spend right on the boundary. The
// block then lifts it to 250 and over.
TEST_F(BudgetControlTest, ASpendEqualToTheBudgetIsWithinIt) {
    PlayPair(0.6f);
    // An ASSERT, because the colour checks below test the boundary only if the budget is 150.
    ASSERT_FLOAT_EQ(Budget().m_Budget, 150);
    PlaceWheel(1, 1);
    PlaceWheel(3, 1);
    PlaceWheel(0, 0);
    EXPECT_EQ(SpendText().text, "$150");
    EXPECT_EQ(SpendText().color, kGood);
    PlaceBlock(4, 0);
    EXPECT_EQ(SpendText().color, kBad);
}

// The spend follows what has left the stacks, not what lies on the grid, so a part still in the
// player's hand is already paid for.
TEST_F(BudgetControlTest, APartCountsFromItsDragBeginUntilItIsBackOnItsStack) {
    PlayPair(0.5f);
    Lift(StackPixel(0, 2));
    EXPECT_EQ(SpendText().text, "$50") << "shown in the frame the drag begins";
    Move(kEmptySpace);
    EXPECT_EQ(SpendText().text, "$50");
    // Letting go away from the grid sends the wheel back to its stack, which takes its 50 off
    // again.
    Release(kEmptySpace);
    EXPECT_EQ(SpendText().text, "$0");
    // The same for a placed part taken off the grid.
    PlaceBlock(1, 1);
    EXPECT_EQ(SpendText().text, "$100");
    Drag(CellPixel(1, 1), kEmptySpace);
    EXPECT_EQ(SpendText().text, "$0");
}

TEST_F(BudgetControlTest, ReplacingAPartWithOneOfTheSamePriceLeavesTheSpend) {
    // The plate gets the wheel's price, so a swap has to leave the total alone. These edits to the
    // level data must come before Play.
    level["items"]["plate"]["Value"] = 50;
    level["presets"]["evens"] = {{"Components", {{{"DisplayItem", "item:wheel"}, {"ItemQuanity", 2}},
                                                 {{"DisplayItem", "item:plate"}, {"ItemQuanity", 2}}}},
                                 {"StartingObjects", Json::array()},
                                 {"ObjectPositions", Json::array()}};
    UsePresets({"evens"});
    UseMultiplier(0.5f);
    Play();
    Place(0, 1, 1, 2);
    EXPECT_EQ(SpendText().text, "$50");
    // The plate goes to the cell the wheel is in. It adds 50 while the displaced wheel returns to
    // stack 0 and takes 50 off, so the spend stays at 50; counting the wheel still would show
    // $100.
    Place(1, 1, 1, 2);
    EXPECT_EQ(Quantity(0), 2) << "the wheel went back";
    EXPECT_EQ(Quantity(1), 1);
    EXPECT_EQ(SpendText().text, "$50");
}

// Zero against zero is the boundary case again, so the colour is the good one.
TEST_F(BudgetControlTest, AnEmptyStackListHasNothingToSpend) {
    UsePresets({"bare"});
    Play();
    EXPECT_EQ(BudgetText().text, "Budget: $0");
    EXPECT_EQ(SpendText().text, "$0");
    EXPECT_EQ(SpendText().color, kGood);
}

TEST_F(BudgetControlTest, ADisabledDisplayKeepsItsLastTexts) {
    PlayPair(0.5f);
    PlaceWheel(1, 1);
    Budget().SetEnabled(false);  // as the vehicle assembly does when the fight starts
    // A display still running would now show $150 in the bad colour, since 50 + 100 is above the
    // budget of 125. Both checks below would catch that.
    PlaceBlock(3, 1);
    EXPECT_EQ(SpendText().text, "$50");
    EXPECT_EQ(SpendText().color, kGood);
}

struct RoundingCase : gb::testing::NamedCase {
    int value;
    float multiplier;
    const char* shown;
};

class BudgetRounding : public EditorTest, public ::testing::WithParamInterface<RoundingCase> {};

// Halves round to the even neighbour: 12.5 shows as 12 but 13.5 as 14. The multipliers 0.5 and
// 0.25 are exact in binary, so the products are true halves and no float error tips them to one
// side.
TEST_P(BudgetRounding, ExactHalvesGoToTheEvenNeighbour) {
    const RoundingCase& c = GetParam();
    level["items"]["plate"]["Value"] = c.value;
    // A single plate makes the whole budget value * multiplier.
    level["presets"]["single"] = {{"Components", {{{"DisplayItem", "item:plate"}, {"ItemQuanity", 1}}}},
                                  {"StartingObjects", Json::array()},
                                  {"ObjectPositions", Json::array()}};
    UsePresets({"single"});
    UseMultiplier(c.multiplier);
    Play();
    EXPECT_EQ(BudgetText().text, std::string("Budget: $") + c.shown);
}

// The last two cases are no ties: 49 * 0.25 = 12.25 goes down to 12 and 51 * 0.25 = 12.75 up to
// 13. Plain truncation would fail on 12.75, and rounding halves up would fail on 12.5, 0.5 and
// 2.5.
INSTANTIATE_TEST_SUITE_P(Halves, BudgetRounding,
                         ::testing::Values(RoundingCase{"TwelveAndAHalf", 25, 0.5f, "12"},
                                           RoundingCase{"ThirteenAndAHalf", 27, 0.5f, "14"},
                                           RoundingCase{"AHalf", 1, 0.5f, "0"},
                                           RoundingCase{"OneAndAHalf", 3, 0.5f, "2"},
                                           RoundingCase{"TwoAndAHalf", 5, 0.5f, "2"},
                                           RoundingCase{"BelowAHalf", 49, 0.25f, "12"},
                                           RoundingCase{"AboveAHalf", 51, 0.25f, "13"}),
                         gb::testing::CaseName);

}  // namespace
}  // namespace gb::editortest
