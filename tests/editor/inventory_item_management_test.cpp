// The inventory on the first frame and through takes and returns: the row of stacks around its
// marker, the badges, what each quantity shows, two stacks of one part, the pre-built sections.
#include "tests/editor/editor_test_support.hpp"

namespace gb::editortest {
namespace {

using InventoryItemManagementTest = EditorTest;

// Four stacks take their places from the marker alone. The tile size is set wide and flat, 1.25 by
// 0.75, so that swapping width for height, or assuming a size of 1, would show up in the
// positions.
TEST_F(InventoryItemManagementTest, StacksAreCentredOnTheMarkerWithTheirBadgesOnTheTopLeftCorners) {
    UsePresets({"quad"});
    Json& inventory = ComponentData("grid", "InventoryItemManagement");
    inventory["c_BaseTileWidth"] = 1.25;
    inventory["c_BaseTileHeight"] = 0.75;
    // The marker is reached by its index in the level data, so a change to the order of those
    // objects would move a different one.
    level["objects"][1]["children"][1]["position"] = {0.5, -3.5, 0};  // the stack marker
    Play();
    constexpr float kMx = 0.5f, kMy = -3.5f, kW = 1.25f, kH = 0.75f;
    // An even number of stacks leaves the marker between the two middle ones. Here the centres are
    // at x -1.375, -0.125, 1.125 and 2.375, one tile width apart.
    const float centres[] = {kMx - 1.5f * kW, kMx - 0.5f * kW, kMx + 0.5f * kW, kMx + 1.5f * kW};
    SceneObject* display = GridObject().FindChild("StartingItemsDisplay");
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->ChildCount(), 4u);
    SceneObject& canvas = *GridObject().Parent();
    for (size_t i = 0; i < 4; ++i) {
        SceneObject& tile = *Inventory().m_DifferentTiles.at(i);
        EXPECT_EQ(tile.Parent(), display);
        EXPECT_TRUE(Near(tile.Position(), {centres[i], kMy})) << "stack " << i;
        // Badges lie under the grid's parent, last, so that they are drawn above everything else.
        SceneObject& badge = Badge(i);
        EXPECT_EQ(badge.Parent(), &canvas);
        // The badges hold the last four places in stack order: under a canvas with 10 children,
        // badge 0 has index 6 and badge 3 has index 9.
        EXPECT_EQ(badge.SiblingIndex(), static_cast<int>(canvas.ChildCount() - 4 + i));
        // Half a tile left of the centre and half a tile up. For stack 0 that is (-2, -3.125).
        EXPECT_TRUE(Near(badge.Position(), {centres[i] - kW / 2, kMy + kH / 2})) << "badge " << i;
    }
}

// The sprite and the badge follow different thresholds: a sprite waits from quantity 1 on, a
// number shows only from 2 on.
TEST_F(InventoryItemManagementTest, EachQuantityShowsItsSpriteAndNumber) {
    UsePresets({"quad"});  // quantities 0, 1, 3, 2
    Play();
    struct Shown {
        int quantity;
        bool sprite, badge;
        const char* text;
    };
    const Shown expected[] = {{0, false, false, ""}, {1, true, false, ""}, {3, true, true, "3"}, {2, true, true, "2"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Quantity(i), expected[i].quantity) << "stack " << i;
        EXPECT_EQ(WaitingSprite(i) != nullptr, expected[i].sprite) << "stack " << i;
        EXPECT_EQ(Badge(i).ActiveSelf(), expected[i].badge) << "stack " << i;
        // The text is compared only under a visible badge; what a hidden badge holds is left open.
        if (expected[i].badge) {
            EXPECT_EQ(BadgeText(i), expected[i].text) << "stack " << i;
        }
        if (SceneObject* sprite = WaitingSprite(i)) {
            // The 4 is the number of stacks in the row. It is needed because the row is centred,
            // so the place of a stack depends on how many there are.
            EXPECT_TRUE(Near(sprite->Position(), StackWorld(static_cast<int>(i), 4)));
            EXPECT_EQ(sprite->Parent(), &GridObject());
            EXPECT_TRUE(sprite->GetComponent<DragDrop>()->m_NewInstance);
        }
    }
    // The empty stack has nothing to drag.
    Drag(StackPixel(0, 4), CellPixel(1, 1));
    EXPECT_EQ(Quantity(0), 0);
    // The list holds one entry before anything is placed, so a successful drag would have made it
    // two.
    EXPECT_EQ(GridList().size(), 1u);
}

// Stacks naming the same part are counted together: a take from either lowers both, and a return
// raises both. The quantities go from 1 and 2 to 0 and 1, then back.
TEST_F(InventoryItemManagementTest, TwoStacksOfOnePartBothChangeOnEveryTakeAndReturn) {
    UsePresets({"twin"});  // wheels: 1 and 2
    Play();
    // Counts the sprites waiting at a stack by their position. The one being lifted is left out,
    // since it may still be lying over its stack.
    auto spritesOnStack = [&](int i) {
        int n = 0;
        for (SceneObject* sprite : PartSprites())
            n += !sprite->GetComponent<DragDrop>()->m_CurrentlyLifting && Near(sprite->Position(), StackWorld(i, 2));
        return n;
    };
    Lift(StackPixel(1, 2));
    EXPECT_EQ(Quantity(0), 0);
    EXPECT_EQ(Quantity(1), 1);
    // The other stack's waiting sprite would lie on as an untracked second copy: it goes.
    Frames();
    EXPECT_EQ(spritesOnStack(0), 0);
    EXPECT_EQ(spritesOnStack(1), 1);
    // Letting go over empty space gives the part back, which must also bring back the waiting
    // sprite of the stack that had run out.
    Move(kEmptySpace);
    Release(kEmptySpace);
    EXPECT_EQ(Quantity(0), 1);
    EXPECT_EQ(Quantity(1), 2);
    EXPECT_EQ(spritesOnStack(0), 1);
    EXPECT_EQ(spritesOnStack(1), 1);
    // Taken from the other stack, and placed: the emptied stack has nothing left to drag.
    Place(0, 1, 1, 2);
    EXPECT_EQ(Quantity(0), 0);
    EXPECT_EQ(Quantity(1), 1);
    EXPECT_EQ(spritesOnStack(0), 0);
    Drag(StackPixel(0, 2), CellPixel(3, 1));
    EXPECT_EQ(Quantity(0), 0);
    // One entry from the start and one placed part; the drag from the emptied stack added nothing.
    EXPECT_EQ(GridList().size(), 2u);
}

TEST_F(InventoryItemManagementTest, PrebuiltSectionsStandAtTheirPositionsWithTheTemplatesRotation) {
    Play();
    const auto& sections = Inventory().GetPrebuiltSections();
    ASSERT_EQ(sections.size(), 1u);
    SceneObject& block = *sections[0];
    EXPECT_EQ(block.name, "PrebuiltBlock");
    // A section is a root of the scene, not a child of the grid, so its position is already in
    // world terms.
    EXPECT_EQ(block.Parent(), nullptr);
    EXPECT_EQ(block.Position(), Vec3(0, -1, 5));
    EXPECT_NEAR(block.EulerAngles().y, 90, 1e-3);
    EXPECT_NE(S().Find("ItemHolder"), nullptr);
    EXPECT_EQ(Errors(), 0);
}

// The extra template is dropped, while the first template still pairs with the only position.
TEST_F(InventoryItemManagementTest, UnpairedPrebuiltListsAreReportedOnceAndOnlyPairsAreBuilt) {
    UsePresets({"unpaired"});  // two templates, one position
    Play();
    Frames(5);
    // Five more frames have passed, so a count of 1 also shows that the message does not repeat
    // each frame.
    EXPECT_EQ(Logged("Each pre-built object must have both a position and object prefab"), 1);
    const auto& sections = Inventory().GetPrebuiltSections();
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_TRUE(sections[0]);
    EXPECT_EQ(sections[0]->Position(), Vec3(2, -1, 5));
    int built = 0;
    // Counting the roots of the scene catches a block that was created but not listed among the
    // sections.
    for (SceneObject* root : S().Roots()) built += root->name == "PrebuiltBlock";
    EXPECT_EQ(built, 1);
    // The build goes on.
    Place(0, 1, 1, 1);
    EXPECT_EQ(GridList().size(), 2u);
}

// The display object is still made without stacks; it simply has no children.
TEST_F(InventoryItemManagementTest, APresetWithNoStacksOffersNothing) {
    UsePresets({"bare"});
    Play();
    SceneObject* display = GridObject().FindChild("StartingItemsDisplay");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->ChildCount(), 0u);
    EXPECT_TRUE(Inventory().m_DifferentTilesQuanityIcons.empty());
    EXPECT_TRUE(Inventory().GetPrebuiltSections().empty());
    // Aims where a single stack would stand, so a stray sprite there would be picked up and
    // placed.
    Drag(StackPixel(0, 1), CellPixel(1, 1));
    EXPECT_EQ(GridList().size(), 1u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(InventoryItemManagementTest, TheGridListIsHandedOutAsACopy) {
    Play();
    Place(0, 1, 1);
    auto copy = Inventory().GetItemsOnGrid();
    ASSERT_EQ(copy.size(), 2u);
    copy.clear();
    // Clearing the returned list must leave both entries in the inventory, so a caller cannot
    // change the grid through it.
    EXPECT_EQ(Inventory().GetItemsOnGrid().size(), 2u);
    EXPECT_TRUE(Inventory().AreItemsOnGrid());
    EXPECT_FLOAT_EQ(Inventory().GetTileWidth(), 1.0f);
}

}  // namespace
}  // namespace gb::editortest
