// The catalogue records as the level data gives them, and the working copy of a preset: its own
// stacks, the shared parts.
#include "tests/editor/editor_test_support.hpp"

namespace gb::editortest {
namespace {

using RecordsTest = EditorTest;

// References are compared by address: a field must point at the very sprite, template or item that
// the level data returns for that name.
TEST_F(RecordsTest, ItemsAndPresetsReadTheirFieldsFromTheLevel) {
    Boot();
    const LevelData& data = engine->Level();
    const Item& spike = *data.Find<Item>("spike");
    EXPECT_EQ(spike.SpriteIcon.sprite, data.FindSprite("spike"));
    EXPECT_EQ(spike.SecondaryOverlayIcon.sprite, data.FindSprite("spike_glow"));
    EXPECT_EQ(spike.ObjectPrefab.tmpl, data.FindTemplate("spike_section"));
    EXPECT_EQ(spike.Value, 40);
    // A reference left unset tests as false, so optional icons and prefabs can be checked before
    // use.
    EXPECT_FALSE(data.Find<Item>("wheel")->SecondaryOverlayIcon);
    EXPECT_FALSE(data.Find<Item>("plate")->ObjectPrefab);

    const InventoryPreset& starter = *data.Find<InventoryPreset>("starter");
    ASSERT_EQ(starter.Components.size(), 3u);
    EXPECT_EQ(starter.Components[2].DisplayItem.record, &spike);
    EXPECT_EQ(starter.Components[2].ItemQuanity, 2);
    EXPECT_EQ(starter.StartingObjects, std::vector<TemplateRef>{TemplateRef{data.FindTemplate("prebuilt_block")}});
    EXPECT_EQ(starter.ObjectPositions, std::vector<Vec3>{Vec3(0, -1, 5)});
    // The price of one part of a stack, whatever the quantity.
    EXPECT_EQ(starter.Components[0].ItemQuanity, 3);
    // With a quantity of 3, a price for the whole stack would read 150 here.
    EXPECT_EQ(starter.Components[0].GetItemValue(), 50);
    EXPECT_EQ(InventoryItem{}.GetItemValue(), 0) << "a stack naming no part costs nothing";
}

// The stacks are copied by value, but each copied stack still points at the same item record.
TEST_F(RecordsTest, AWorkingCopyOwnsItsStacksAndSharesItsParts) {
    Boot();
    const InventoryPreset& starter = *engine->Level().Find<InventoryPreset>("starter");
    InventoryPreset copy = starter.WorkingCopy();
    // Changes one stack and then the length of the list, since either could leak back into the
    // preset. The original must keep its quantity of 3 and its three stacks.
    copy.Components[0].ItemQuanity = 0;
    copy.Components.pop_back();
    EXPECT_EQ(starter.Components[0].ItemQuanity, 3);
    EXPECT_EQ(starter.Components.size(), 3u);
    EXPECT_EQ(copy.Components[0].DisplayItem.record, starter.Components[0].DisplayItem.record);
    EXPECT_EQ(copy.StartingObjects, starter.StartingObjects);
}

}  // namespace
}  // namespace gb::editortest
