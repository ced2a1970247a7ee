// The choice of preset and multiplier at each creation of the scene: drawn at random, restored
// once after SaveLevelForNextTime, forced by the override, and the stored or configured indices
// that lie outside the preset list.
#include "tests/editor/editor_test_support.hpp"

#include <set>

#include "platform/services/random.hpp"
#include "platform/services/settings_store.hpp"
#include "tests/support/named_case.hpp"

namespace gb::editortest {
namespace {

// The order matters: a preset index, drawn, stored or overriding, is a position in this list, so 0
// is "starter", 1 "pair" and 2 "quad".
const std::vector<std::string> kThree = {"starter", "pair", "quad"};
const Vec2 kSaveButton{140, 1760};

class ComponentsSettingsTest : public EditorTest {
public:
    // Only edits the level data and boots nothing, so each test can still change settings or fill
    // the store before it creates the scene.
    void SetUp() override {
        UsePresets(kThree);
        Json& settings = ComponentData("settings", "ComponentsSettings");
        settings["c_MinBudgetMultiplier"] = 0.3;
        settings["c_MaxBudgetMultiplier"] = 0.8;
    }
    // Needs a booted engine and an id that the level defines, as the result is dereferenced
    // unchecked. The reference points into the engine's level data, not at a copy.
    const InventoryPreset& Authored(const std::string& id) { return *engine->Level().Find<InventoryPreset>(id); }
    // The inventory holds the stacks of the preset, quantity for quantity.
    void ExpectStacksOf(const std::string& id) {
        const auto& authored = Authored(id).Components;
        // Equal sizes are what makes indexing both lists below valid. A failed ASSERT leaves only
        // this helper; the calling test runs on.
        ASSERT_EQ(Inventory().Items.size(), authored.size()) << id;
        for (size_t i = 0; i < authored.size(); ++i) {
            EXPECT_EQ(Inventory().Items[i].DisplayItem, authored[i].DisplayItem) << id << " stack " << i;
            EXPECT_EQ(Inventory().Items[i].ItemQuanity, authored[i].ItemQuanity) << id << " stack " << i;
        }
    }
    // The worth of all stacks before the multiplier, for "pair" 3 * 50 + 1 * 100 = 250.
    float AuthoredValue(const std::string& id) {
        float sum = 0;
        for (const auto& stack : Authored(id).Components)
            sum += static_cast<float>(stack.GetItemValue()) * static_cast<float>(stack.ItemQuanity);
        return sum;
    }
    // Into the store the next creation reads: before the boot, or the running engine's.
    void StoreSavedChoice(int index, float multiplier) {
        SettingsStore& s = store ? *store : Stored();
        // The flag that makes the next creation use the two values below; without it they are
        // ignored and a draw is made.
        s.SetInt("LevelOverride", 1);
        s.SetInt("InventoryPresetIndex", index);
        s.SetFloat("OverrideBudgetMultiplier", multiplier);
    }
};

// Replays the draws with a second generator of the same seed. The order is part of what is tested:
// taking the preset before the multiplier would use up the sequence differently and give other
// values.
TEST_F(ComponentsSettingsTest, EachCreationDrawsTheMultiplierThenThePreset) {
    std::set<int> drawn;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // A fresh store for each seed, so nothing kept by an earlier round can replace the draw.
        store = SettingsStore::InMemory();
        Boot(seed);
        Random expected(seed);
        const float multiplier = expected.Range(0.3f, 0.8f);
        // The upper end of the integer range is exclusive, which gives 0 to 2 for three presets.
        const int index = expected.Range(0, 3);
        EXPECT_EQ(Settings().GetBudgetMultiplier(), multiplier) << "seed " << seed;
        EXPECT_EQ(Settings().m_ChosenIndex, index) << "seed " << seed;
        // Compares addresses: the chosen preset refers to the authored record itself. The stacks
        // that play changes are kept apart from it.
        EXPECT_EQ(Settings().GetInventoryPreset().record, &Authored(kThree[static_cast<size_t>(index)]));
        ExpectStacksOf(kThree[static_cast<size_t>(index)]);
        EXPECT_FLOAT_EQ(Budget().m_Budget, multiplier * AuthoredValue(kThree[static_cast<size_t>(index)]));
        EXPECT_GE(multiplier, 0.3f);
        EXPECT_LE(multiplier, 0.8f);
        drawn.insert(index);
    }
    EXPECT_GT(drawn.size(), 1u) << "the preset is drawn, not fixed";
}

// Creating the scene resets only the LevelOverride flag to 0. The saved index and multiplier stay
// in the store but no longer count, so the reload draws afresh.
TEST_F(ComponentsSettingsTest, ASavedChoiceIsPlayedOnceAndTheNextCreationDrawsAgain) {
    StoreSavedChoice(2, 0.65f);
    Play();
    EXPECT_EQ(Settings().m_ChosenIndex, 2);
    EXPECT_FLOAT_EQ(Settings().GetBudgetMultiplier(), 0.65f);
    ExpectStacksOf("quad");
    EXPECT_EQ(Stored().GetInt("LevelOverride", -1), 0);
    EXPECT_EQ(Stored().GetInt("InventoryPresetIndex", -1), 2) << "the other keys stay";
    EXPECT_FLOAT_EQ(Stored().GetFloat("OverrideBudgetMultiplier", -1), 0.65f);

    Reload();
    // The new multiplier comes from the whole range 0.3 to 0.8, so a value other than 0.65 shows
    // that the saved one was not reused.
    EXPECT_NE(Settings().GetBudgetMultiplier(), 0.65f) << "drawn again";
    EXPECT_GE(Settings().GetBudgetMultiplier(), 0.3f);
    EXPECT_LE(Settings().GetBudgetMultiplier(), 0.8f);
    EXPECT_EQ(Stored().GetInt("LevelOverride", -1), 0);
}

TEST_F(ComponentsSettingsTest, TheSaveControlStoresThisAttemptForTheNextCreation) {
    Play(5);
    // Noted before the save, because the reloads below replace the settings component's choice.
    const int index = Settings().m_ChosenIndex;
    const float multiplier = Settings().GetBudgetMultiplier();
    Tap(kSaveButton);
    EXPECT_EQ(Stored().GetInt("LevelOverride", 0), 1);
    EXPECT_EQ(Stored().GetInt("InventoryPresetIndex", -1), index);
    // Compared exactly: the multiplier must pass through the store without being rounded.
    EXPECT_EQ(Stored().GetFloat("OverrideBudgetMultiplier", -1), multiplier);

    Reload();
    EXPECT_EQ(Settings().m_ChosenIndex, index);
    EXPECT_EQ(Settings().GetBudgetMultiplier(), multiplier);
    ExpectStacksOf(kThree[static_cast<size_t>(index)]);
    EXPECT_EQ(Stored().GetInt("LevelOverride", -1), 0);

    // The first reload has cleared the flag, so this second one draws again.
    Reload();
    EXPECT_NE(Settings().GetBudgetMultiplier(), multiplier) << "the save is used once";
}

// The override acts on the inventory and the budget, while m_ChosenIndex and GetInventoryPreset
// keep reporting the draw. The budget is thus the drawn multiplier times the worth of "pair",
// whichever preset was drawn.
TEST_F(ComponentsSettingsTest, TheOverrideChangesThePresetInPlayButNotTheChoice) {
    Json& settings = ComponentData("settings", "ComponentsSettings");
    settings["c_isOverriding"] = true;
    settings["OverrideIndex"] = 1;
    bool sawAnotherDraw = false;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        store = SettingsStore::InMemory();
        Boot(seed);
        const int drawn = Settings().m_ChosenIndex;
        // If every seed happened to draw index 1, the draw and the override would agree and the
        // test would prove nothing. This records that at least one seed told them apart.
        sawAnotherDraw = sawAnotherDraw || drawn != 1;
        EXPECT_EQ(Settings().GetInventoryPreset().record, &Authored(kThree[static_cast<size_t>(drawn)]));
        ExpectStacksOf("pair");
        EXPECT_FLOAT_EQ(Budget().m_Budget, Settings().GetBudgetMultiplier() * AuthoredValue("pair"));
        EXPECT_EQ(Budget().m_StaticPreset.record, &Authored("pair"));
        EXPECT_EQ(Errors(), 0);
    }
    EXPECT_TRUE(sawAnotherDraw);
}

TEST_F(ComponentsSettingsTest, AnOverrideIndexPastTheListIsReportedAndTheDrawIsPlayed) {
    Json& settings = ComponentData("settings", "ComponentsSettings");
    settings["c_isOverriding"] = true;
    // The first index past the three presets.
    settings["OverrideIndex"] = 3;
    Play();
    EXPECT_EQ(Logged("Random inventory set as the override index is out of range!"), 1);
    const int drawn = Settings().m_ChosenIndex;
    ExpectStacksOf(kThree[static_cast<size_t>(drawn)]);
    // What is saved is the drawn index, not the unusable 3, so the next creation gets an index it
    // can play.
    Settings().SaveLevelForNextTime();
    EXPECT_EQ(Stored().GetInt("InventoryPresetIndex", -1), drawn);
}

struct StoredIndexCase : gb::testing::NamedCase {
    int stored;
};

class StoredIndexOutOfRange : public ComponentsSettingsTest, public ::testing::WithParamInterface<StoredIndexCase> {};

// Only the index is replaced by a draw. The saved multiplier is still used, and the flag is
// cleared as after a good save, so the bad index is not reported again at the next creation.
TEST_P(StoredIndexOutOfRange, IsReportedAndAPresetIsDrawnWithTheSavedMultiplier) {
    StoreSavedChoice(GetParam().stored, 0.65f);
    Play();
    EXPECT_EQ(Logged("ComponentsSettings: the saved InventoryPresetIndex " + std::to_string(GetParam().stored) +
                     " is outside the 3 presets; a preset is drawn instead"),
              1);
    const int index = Settings().m_ChosenIndex;
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 3);
    ExpectStacksOf(kThree[static_cast<size_t>(index)]);
    EXPECT_FLOAT_EQ(Settings().GetBudgetMultiplier(), 0.65f);
    EXPECT_EQ(Stored().GetInt("LevelOverride", -1), 0);
    // A part is placed to show that play goes on; the single error counted is the report from
    // above. The drawn preset may have any number of stacks, so the count is read from the
    // inventory.
    Place(0, 1, 1, static_cast<int>(Inventory().Items.size()));
    EXPECT_EQ(Errors(), 1) << "the level plays on";
}

// 3 is the first index past the end and -1 the first below the start, so both bounds are tested at
// their edge.
INSTANTIATE_TEST_SUITE_P(Indices, StoredIndexOutOfRange,
                         ::testing::Values(StoredIndexCase{"PastTheEnd", 3}, StoredIndexCase{"FarPast", 40},
                                           StoredIndexCase{"Negative", -1}),
                         gb::testing::CaseName);

// The parameter tells whether a saved choice is waiting: false goes through the draw, true through
// the restore.
class NoPresets : public ComponentsSettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoPresets, LeaveTheInventoryEmptyWithAnError) {
    UsePresets({});
    // Index 0 is outside an empty list too, yet the restore must report the missing presets and
    // nothing else: the test allows one error in all.
    if (GetParam()) StoreSavedChoice(0, 0.5f);
    Play();
    EXPECT_EQ(Logged("ComponentsSettings: the level has no inventory presets; the inventory stays empty"), 1);
    EXPECT_TRUE(Inventory().Items.empty());
    EXPECT_FALSE(Settings().GetInventoryPreset());
    // The grid and its core are there; there is nothing to take and the budget display is left as
    // authored.
    Drag(StackPixel(0, 1), CellPixel(1, 1));
    // The one entry is the core, so the drag from where a stack would be has added nothing.
    EXPECT_EQ(GridList().size(), 1u);
    EXPECT_EQ(BudgetText().text, "Budget");
    EXPECT_EQ(Errors(), 1);
}

// A bool carries no case name of its own, so the names are made here.
INSTANTIATE_TEST_SUITE_P(Creations, NoPresets, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "Restored" : "Drawn"); });

// "starter" has 3 parts in its first stack and 1 in its second. Placing one of each leaves 2 and 0
// in the inventory while the authored record keeps 3 and 1; if play wrote to the record, later
// attempts would start with fewer parts.
TEST_F(ComponentsSettingsTest, TheInventoryChangesOnlyItsWorkingCopy) {
    StoreSavedChoice(0, 0.5f);
    Play();
    Place(0, 1, 1);
    Place(1, 3, 1);
    EXPECT_EQ(Quantity(0), 2);
    EXPECT_EQ(Quantity(1), 0);
    EXPECT_EQ(Authored("starter").Components[0].ItemQuanity, 3);
    EXPECT_EQ(Authored("starter").Components[1].ItemQuanity, 1);
    // The next attempt starts from the authored quantities again.
    StoreSavedChoice(0, 0.5f);
    Reload();
    ExpectStacksOf("starter");
}

}  // namespace
}  // namespace gb::editortest
