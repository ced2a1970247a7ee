// Stored and configured ints at the ends of their range: nothing the game works out from them
// wraps round into the save, and a stored value outside the game's range is read held to it, with
// a warning. Run under the sanitizers too, where a wrapped int is an error of its own.
#include <climits>
#include <functional>
#include <map>
#include <ostream>

#include "flow/stored_int.hpp"
#include "tests/flow/flow_test_support.hpp"

namespace gb::flowtest {
namespace {

// Seeds the settings store with ints at or past the ends of their range, performs one action on
// the running scene and checks that the stored values and labels stay in range. A table supplies
// the seed, the action as a function and the expected results, and one parameterised test runs it.
// Seeding comes before Boot() because the scene reads the store as it loads, and the action waits
// until frames have run. Two further groups check prices worked out from configured amounts, and
// the stored-int accessors on their own without an engine.
struct StoredProgressCase {
    const char* name;
    std::map<std::string, int> stored;                 // seeded before the scene loads
    std::function<void(FlowTest&)> act;                // after the first frame
    // Only the keys listed here are compared. A case that leaves the map empty says nothing about
    // the store.
    std::map<std::string, int> expected;               // stored afterwards
    std::map<std::string, std::string> texts;          // label paths and what they show
    // When this is null, warnings are not checked for the case.
    const char* warningAbout = nullptr;                // a key whose read must warn, or none
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would be
// printed as raw bytes instead of its name.
void PrintTo(const StoredProgressCase& c, std::ostream* os) { *os << c.name; }

void Complete(FlowTest& t) { t.Manager().LEVELCOMPLETED(); }
void Fail(FlowTest& t) { t.Manager().LEVELFAILED(); }
void BuySpeed(FlowTest& t) { t.Tap(kSpeedButton); }
// For cases that check only what the loaded scene shows.
void Nothing(FlowTest&) {}

using StoredProgressTest = FlowTest;

class StoredProgress : public FlowTest, public ::testing::WithParamInterface<StoredProgressCase> {};

TEST_P(StoredProgress, StaysInTheGamesRange) {
    const StoredProgressCase& c = GetParam();
    for (const auto& [key, value] : c.stored) Store().SetInt(key, value);
    Boot();
    NoAutoFinish();
    Frames();
    c.act(*this);
    Frames();
    // The fallback of -1 lies outside every expected value, so a missing key cannot pass for a
    // stored 0.
    for (const auto& [key, value] : c.expected) EXPECT_EQ(engine->Store().GetInt(key, -1), value) << key;
    for (const auto& [path, text] : c.texts) EXPECT_EQ(Text(path), text) << path;
    int warnings = 0;
    // Each line adds 0 or 1. The null test on warningAbout stands before the string is built from
    // it, because constructing a std::string from a null pointer is undefined.
    for (const LogLine& line : engine->GetLog().Captured())
        warnings += line.level == LogLevel::Warning && c.warningAbout &&
                    line.text.find(std::string("\"") + c.warningAbout + "\" holds") != std::string::npos;
    if (c.warningAbout) {
        // A lower bound only, since one key may be read, and warned about, more than once.
        EXPECT_GE(warnings, 1) << "a stored value out of range is read with a warning";
    }
}

constexpr int kMax = INT_MAX;

// A price is the default plus the increase for each level above the first. At speed level
// 500,000,000 that is 10 + 5 × 499,999,999 = 2,500,000,005, which is held at 2,147,483,647, so the
// purchase takes the full balance and leaves 0. A balance one below the top takes only one of the
// two failure coins. A stored -5 counts as 0 before the payment, giving 2 and not -3. The case
// names become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredProgress,
    ::testing::Values(
        StoredProgressCase{"RewardOnTopOfAFullBalanceSaturates", {{"Coins", kMax}}, Complete, {{"Coins", kMax}},
                           {{"Ui/GameScreen/Coins", "2147483647"}}},
        StoredProgressCase{"FailurePaymentOnTopOfAFullBalanceSaturates", {{"Coins", kMax - 1}}, Fail,
                           {{"Coins", kMax}}, {}},
        StoredProgressCase{"TheTopLevelStaysTheTopWhenCompleted",
                           {{"CurrentLevel", kMax}},
                           Complete,
                           {{"CurrentLevel", kMax}},
                           {{"Ui/StartScreen/From", "2147483647"}, {"Ui/StartScreen/To", "2147483647"}}},
        StoredProgressCase{"ASpeedLevelAtTheTopAsksTheTopPriceAndSellsNothing",
                           {{"SpeedLevel", kMax}, {"Coins", kMax}},
                           BuySpeed,
                           {{"SpeedLevel", kMax}, {"Coins", kMax}},
                           {{"Ui/Shop/SpeedUpgrade/Cost", "2147483647"}}},
        StoredProgressCase{"AHighSpeedLevelIsBoughtAtAPriceThatDoesNotWrap",
                           {{"SpeedLevel", 500'000'000}, {"Coins", kMax}},
                           BuySpeed,
                           {{"SpeedLevel", 500'000'001}, {"Coins", 0}},
                           {{"Ui/Shop/SpeedUpgrade/Cost", "2147483647"}}},
        StoredProgressCase{"ANegativeBalanceReadsAsZero",
                           {{"Coins", -5}},
                           Fail,
                           {{"Coins", 2}},
                           {{"Ui/GameScreen/Coins", "2"}},
                           "Coins"},
        StoredProgressCase{"ALevelBelowOneReadsAsOne",
                           {{"CurrentLevel", INT_MIN}},
                           Complete,
                           {{"CurrentLevel", 2}},
                           {{"Ui/StartScreen/Caption", "LEVEL 1"}},
                           "CurrentLevel"},
        StoredProgressCase{"ASpeedLevelBelowOneReadsAsOne",
                           {{"SpeedLevel", -3}},
                           Nothing,
                           {},
                           {{"Ui/Shop/SpeedUpgrade/Caption", "SPEED: 1"}, {"Ui/Shop/SpeedUpgrade/Cost", "10"}},
                           "SpeedLevel"},
        StoredProgressCase{"AddingTheMostNegativeAmountEmptiesTheBalance", {{"Coins", 7}},
                           [](FlowTest& f) { f.Manager().AddCoins(INT_MIN); }, {{"Coins", 0}}, {}},
        StoredProgressCase{"AddingTheLargestAmountFillsTheBalance", {{"Coins", 7}},
                           [](FlowTest& f) { f.Manager().AddCoins(kMax); }, {{"Coins", kMax}}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StoredProgressTest, CompletingTheTopLevelReportsTheTopLevelNotAWrappedOne) {
    Store().SetInt("CurrentLevel", kMax);
    Boot();
    NoAutoFinish();
    Frames();
    Manager().LEVELCOMPLETED();
    ASSERT_EQ(engine->GetAnalytics().Events().size(), 1u);
    EXPECT_EQ(engine->GetAnalytics().Events()[0].dump(),
              R"({"event":"game_finished","completed":true,"score":0,"level":"2147483647"})");
    // The reward grows with 1.5 times the level, far above the int range here, so it is held at
    // the top value before it is shown.
    EXPECT_EQ(Text("Ui/CompletedScreen/Reward"), "+2147483647");
}

// Configured prices at the ends of the int range.
struct PriceCase {
    const char* name;
    int defaultCost;
    int increase;
    // Seeded as the stored SpeedLevel, while the two cost fields are set on the button itself.
    int abilityLevel;
    int price;
};

void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.name; }

class UpgradeClassConfiguredPrice : public FlowTest, public ::testing::WithParamInterface<PriceCase> {};

// The unheld price is defaultCost + increase × (abilityLevel - 1), so 10, 5 and level 3 give 20.
// Below zero it becomes 0, and above the int range it becomes INT_MAX.
TEST_P(UpgradeClassConfiguredPrice, IsHeldBetweenZeroAndTheIntRange) {
    const PriceCase& c = GetParam();
    Store().SetInt("SpeedLevel", c.abilityLevel);
    Store().SetInt("Coins", 100);
    Boot();
    Frames();
    UpgradeClass& button = Upgrade("SpeedUpgrade");
    button.c_DefaultCost = c.defaultCost;
    button.c_IncreaseCostWithLevelAmount = c.increase;
    // The amounts are changed after the scene has loaded, so the price and its label keep their
    // old values until this call works them out again.
    button.Refresh();
    EXPECT_EQ(button.m_UpgradeCost, c.price);
    EXPECT_EQ(Text("Ui/Shop/SpeedUpgrade/Cost"), std::to_string(c.price));
    // With 100 coins held, a top price cannot be paid, a price of 0 takes nothing and the price of
    // 20 leaves 80. A negative price would have raised the balance.
    button.ButtonClicked();
    const int coins = engine->Store().GetInt("Coins", -1);
    EXPECT_GE(coins, 0);
    EXPECT_LE(coins, 100) << "a purchase never pays the player";
}

INSTANTIATE_TEST_SUITE_P(
    Prices, UpgradeClassConfiguredPrice,
    ::testing::Values(PriceCase{"TopDefaultCostAtLevelOne", kMax, 5, 1, kMax},
                      PriceCase{"TopDefaultCostAtLevelTwo", kMax, 5, 2, kMax},
                      PriceCase{"TopIncreaseAtATopLevel", 10, kMax, kMax, kMax},
                      PriceCase{"MostNegativeIncreaseIsFree", 10, INT_MIN, 3, 0},
                      PriceCase{"NegativeDefaultCostIsFree", -50, 5, 1, 0},
                      PriceCase{"DefaultsAtLevelThree", 10, 5, 3, 20}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StoredInt, ReadHoldsToTheRangeAndWarnsWriteHoldsSilently) {
    auto store = SettingsStore::InMemory();
    Log log;
    log.SetCapture(true);
    // Written straight to the store, because kStoredLevel's own Write would have held the value to
    // the range and left nothing to warn about.
    store->SetInt("CurrentLevel", 0);
    EXPECT_EQ(kStoredLevel.Read(*store, log), 1);
    EXPECT_TRUE(log.Contains(
        "settings store: \"CurrentLevel\" holds 0, outside the game's range 1 to 2147483647; reading it as 1"));
    // The operand is widened before the multiplication, so the product 6,442,450,941 is formed in
    // 64 bits. In plain int it would overflow before Write could hold it.
    kStoredCoins.Write(*store, int64_t{kMax} * 3);
    EXPECT_EQ(store->GetInt("Coins"), kMax);
    kStoredCoins.Write(*store, -int64_t{kMax} * 3);
    EXPECT_EQ(store->GetInt("Coins", -1), 0);
    // The one line comes from the read. Both writes were held to the range without logging.
    EXPECT_EQ(log.Captured().size(), 1u);
}

}  // namespace
}  // namespace gb::flowtest
