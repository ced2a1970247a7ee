// Ability upgrades bought with coins, as the player presses the buttons.
#include "tests/flow/flow_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::flowtest {
namespace {

using UpgradeClassTest = FlowTest;

// Buys ability levels with stored coins by tapping the shop buttons, and checks price, caption,
// colour, balance and stored level afterwards. Coins and levels are seeded before Boot(), and the
// buttons are tapped or read once frames have run. The buttons share one balance, so a purchase on
// one changes what the others show. An ability without a stored level counts as level 1.
TEST_F(UpgradeClassTest, EmptyStoreShowsPriceTenAtLevelOne) {
    Boot();
    Frames();
    EXPECT_EQ(Text("Ui/Shop/SpeedUpgrade/Cost"), "10");
    EXPECT_EQ(Text("Ui/Shop/SpeedUpgrade/Caption"), "SPEED: 1");
    EXPECT_EQ(Text("Ui/Shop/ArmourUpgrade/Cost"), "25");
    EXPECT_EQ(ButtonColour("SpeedUpgrade"), kCannot);
}

TEST_F(UpgradeClassTest, ColourShowsWhetherTheBalanceCoversThePrice) {
    // One coin below the price of 10, exactly the price, and one above. A balance equal to the
    // price already counts as enough.
    for (auto [coins, colour] : {std::pair{9, kCannot}, std::pair{10, kCan}, std::pair{11, kCan}}) {
        store = SettingsStore::InMemory();
        Store().SetInt("Coins", coins);
        Boot();
        Frames();
        EXPECT_EQ(ButtonColour("SpeedUpgrade"), colour) << coins << " coins";
    }
}

// The price is 10 plus 5 for each level above the first, so level 10 costs 10 + 5 × 9 = 55.
struct PriceCase : gb::testing::NamedCase {
    int level;
    int price;
};

class UpgradePrice : public FlowTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(UpgradePrice, RisesFiveCoinsPerLevel) {
    Store().SetInt("SpeedLevel", GetParam().level);
    Boot();
    Frames();
    EXPECT_EQ(Upgrade("SpeedUpgrade").m_UpgradeCost, GetParam().price);
    EXPECT_EQ(Text("Ui/Shop/SpeedUpgrade/Caption"), "SPEED: " + std::to_string(GetParam().level));
}

INSTANTIATE_TEST_SUITE_P(Levels, UpgradePrice,
                         ::testing::Values(PriceCase{"Level1", 1, 10}, PriceCase{"Level2", 2, 15},
                                           PriceCase{"Level3", 3, 20}, PriceCase{"Level10", 10, 55}),
                         gb::testing::CaseName);

// The purchase takes 10 of the 30 coins. The remaining 20 still cover the next speed level at 15
// but not the armour at 25, so the armour button must change colour without being tapped.
TEST_F(UpgradeClassTest, BuyingOneAbilityRecoloursEveryButtonAgainstTheNewBalance) {
    Store().SetInt("Coins", 30);
    Boot();
    Frames();
    EXPECT_EQ(ButtonColour("ArmourUpgrade"), kCan) << "30 covers the armour's 25";
    Tap(kSpeedButton);
    EXPECT_EQ(Logged("Ability Upgraded!"), 1);
    EXPECT_EQ(Logged("UPDATED ABILITY: SpeedLevel"), 1);
    EXPECT_EQ(engine->Store().GetInt("Coins", 0), 20);
    EXPECT_EQ(engine->Store().GetInt("SpeedLevel", 0), 2);
    // The fallback of 0 comes back because nothing has been written under this key.
    EXPECT_EQ(engine->Store().GetInt("ArmourLevel", 0), 0) << "the other ability keeps its own level";
    EXPECT_EQ(Text("Ui/Shop/SpeedUpgrade/Cost"), "15");
    EXPECT_EQ(Text("Ui/Shop/SpeedUpgrade/Caption"), "SPEED: 2");
    EXPECT_EQ(ButtonColour("ArmourUpgrade"), kCannot) << "20 no longer covers 25";
    EXPECT_EQ(ButtonColour("SpeedUpgrade"), kCan);
    EXPECT_EQ(Text("Ui/GameScreen/Coins"), "20");
}

TEST_F(UpgradeClassTest, ABalanceEqualToThePriceBuysAndLeavesZero) {
    Store().SetInt("Coins", 25);
    Boot();
    Frames();
    Tap(kArmourButton);
    // A fallback of -1 separates a stored zero from a missing key.
    EXPECT_EQ(engine->Store().GetInt("Coins", -1), 0);
    EXPECT_EQ(engine->Store().GetInt("ArmourLevel", 0), 2);
    Tap(kArmourButton);  // 30 needed now, 0 held: nothing happens and nothing is logged
    EXPECT_EQ(Logged("Ability Upgraded!"), 1);
    EXPECT_EQ(engine->Store().GetInt("ArmourLevel", 0), 2);
}

// The amount kept on the button can be out of date. Judged by its 5 coins the purchase at 10 would
// be refused, and writing back a balance based on 5 would lose the reward of 20.
TEST_F(UpgradeClassTest, APurchaseReadsCoinsPaidSinceTheLastRefresh) {
    Store().SetInt("Coins", 5);
    Boot();
    NoAutoFinish();
    Frames();
    EXPECT_EQ(Upgrade("SpeedUpgrade").m_AmountOfAvailableCoins, 5);
    // A level reward refreshes the coin label only; the button still shows 5 coins.
    Manager().AddCoinsOnLevelComplete(20, 20);
    EXPECT_EQ(Upgrade("SpeedUpgrade").m_AmountOfAvailableCoins, 5);
    Tap(kSpeedButton);
    EXPECT_EQ(Logged("Ability Upgraded!"), 1);
    EXPECT_EQ(engine->Store().GetInt("Coins", 0), 15) << "25 held, 10 spent: the reward is not lost";
}

TEST_F(UpgradeClassTest, TwoButtonsOnOneKeyShareTheLevel) {
    Store().SetInt("Coins", 100);
    Boot();
    Frames();
    // The key is changed after loading and without a refresh. The speed purchase then refreshes
    // this button too, which is how its caption reaches level 2.
    Upgrade("ArmourUpgrade").UpgradePlayerPrefTag = "SpeedLevel";
    Tap(kSpeedButton);
    EXPECT_EQ(Text("Ui/Shop/ArmourUpgrade/Caption"), "ARMOUR: 2");
    // The armour button now prices level 2 at 25 + 5 = 30. The 90 coins left after the first
    // purchase cover it, and the shared level goes from 2 to 3.
    Tap(kArmourButton);
    EXPECT_EQ(engine->Store().GetInt("SpeedLevel", 0), 3);
    EXPECT_EQ(Text("Ui/Shop/SpeedUpgrade/Caption"), "SPEED: 3");
}

}  // namespace
}  // namespace gb::flowtest
