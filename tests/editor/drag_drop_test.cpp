// Parts dragged as a player's finger drags them: from a stack onto the grid, between tiles, onto
// an occupied tile, onto the core tile and off the grid, with the stacks, the grid list and the
// slots followed through every release.
#include "tests/editor/editor_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::editortest {
namespace {

// Stacks of the level's preset: wheels (3), the block (1), spikes (2, with an overlay).
constexpr size_t kWheels = 0, kBlock = 1, kSpikes = 2;

using DragDropTest = EditorTest;

// A part leaves its stack when the drag begins, not when it is dropped: the count, the badge and
// the next waiting sprite are all checked while the finger is still down.
TEST_F(DragDropTest, TakingAPartLowersItsStackAndPutsOutTheNextWaitingSprite) {
    Play();
    SceneObject* first = WaitingSprite(kWheels);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Badge(kWheels).ActiveSelf());
    EXPECT_EQ(BadgeText(kWheels), "3");

    Lift(StackPixel(kWheels));
    EXPECT_EQ(Quantity(kWheels), 2);
    EXPECT_EQ(BadgeText(kWheels), "2");
    SceneObject* second = WaitingSprite(kWheels);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the taken sprite is the dragged part now";
    EXPECT_TRUE(Near(second->Position(), StackWorld(kWheels)));
    EXPECT_EQ(ItemOf(*second), "wheel");
    // The dragged part is see-through and lets the drop through to what lies beneath.
    const auto& group = *first->GetComponent<FadeGroup>();
    EXPECT_FLOAT_EQ(group.alpha, 0.6f);
    EXPECT_FALSE(group.blocksRaycasts);
    EXPECT_FALSE(first->GetComponent<DragDrop>()->m_NewInstance);
    // The new waiting sprite is the last child and the dragged part the one before it. With 30
    // children the part has index 28, and 28 + 1 equals 30 - 1.
    EXPECT_EQ(first->SiblingIndex() + 1, static_cast<int>(GridObject().ChildCount()) - 1)
        << "lifted above the tiles; only the new waiting sprite was placed after it";
    // The first drag has to end before the next press; the wheel lands on a free tile, so the
    // stack stays at 2.
    Release(CellPixel(1, 1));

    // The second take hides the number: one part is left, shown by a third waiting sprite.
    Lift(StackPixel(kWheels));
    EXPECT_EQ(Quantity(kWheels), 1);
    // The badge shows only for more than one part: it was visible at 3 and 2, and goes off at 1.
    EXPECT_FALSE(Badge(kWheels).ActiveSelf());
    ASSERT_NE(WaitingSprite(kWheels), nullptr);
    EXPECT_NE(WaitingSprite(kWheels), second);
}

TEST_F(DragDropTest, TakingTheLastPartEmptiesTheStackTileDuringTheDrag) {
    Play();
    // A Ref rather than a plain pointer, because the sprite is destroyed later in the test and the
    // Ref then tests false.
    const Ref<SceneObject> block = WaitingSprite(kBlock);
    EXPECT_FALSE(Badge(kBlock).ActiveSelf()) << "one part: a sprite, no number";
    Lift(StackPixel(kBlock));
    EXPECT_EQ(Quantity(kBlock), 0);
    EXPECT_EQ(WaitingSprite(kBlock), nullptr);
    // No other sprite may be left at the stack's place. The dragged block is skipped, since the
    // finger has moved only 16 pixels, a twelfth of a world unit.
    for (SceneObject* sprite : PartSprites()) {
        if (sprite == block.Get()) continue;
        EXPECT_FALSE(Near(sprite->Position(), StackWorld(kBlock))) << sprite->Path();
    }
    // Returned, it gets a fresh waiting sprite.
    Move(kEmptySpace);
    Release(kEmptySpace);
    EXPECT_EQ(Quantity(kBlock), 1);
    EXPECT_FALSE(block);
    ASSERT_NE(WaitingSprite(kBlock), nullptr);
    EXPECT_TRUE(Near(WaitingSprite(kBlock)->Position(), StackWorld(kBlock)));
}

TEST_F(DragDropTest, ReleasedOverEmptySpaceThePartGoesBackToItsStack) {
    Play();
    // Taking a part adds a waiting sprite and returning it destroys the dragged one, so the number
    // of sprites must end where it began.
    const size_t spritesBefore = PartSprites().size();
    const Ref<SceneObject> taken = WaitingSprite(kWheels);
    Drag(StackPixel(kWheels), kEmptySpace);
    EXPECT_EQ(Quantity(kWheels), 3);
    EXPECT_FALSE(taken) << "the returned part is destroyed";
    EXPECT_EQ(PartSprites().size(), spritesBefore);
    ASSERT_NE(WaitingSprite(kWheels), nullptr);
    EXPECT_TRUE(Near(WaitingSprite(kWheels)->Position(), StackWorld(kWheels)));
    // The one entry left is the core, which is listed from the first frame on.
    EXPECT_EQ(GridList().size(), 1u);
    EXPECT_EQ(BadgeText(kWheels), "3");
}

TEST_F(DragDropTest, DroppedOnATileThePartSnapsOntoItAndJoinsTheGridList) {
    Play();
    const Ref<SceneObject> wheel = WaitingSprite(kWheels);
    Place(kWheels, 1, 1);
    ASSERT_TRUE(wheel);
    ItemSlot& slot = Slot(1, 1);
    EXPECT_EQ(slot.m_CurrentSlot, wheel);
    ASSERT_TRUE(slot.theItem);
    EXPECT_EQ(slot.theItem->recordId, "wheel");
    // Part and tile are compared by anchored position without a tolerance: the part takes over the
    // tile's place and does not stay where the finger let go.
    EXPECT_EQ(AnchoredPosition(*wheel), AnchoredPosition(*Tile(1, 1)));
    const DragDrop& drag = *wheel->GetComponent<DragDrop>();
    // Despite its name, this field refers to the slot the part lies on now, as soon as the drop is
    // done.
    EXPECT_EQ(drag.m_PreviousSlot, Ref<ItemSlot>(slot));
    EXPECT_TRUE(drag.m_droppedOnSlot);
    EXPECT_FLOAT_EQ(wheel->GetComponent<FadeGroup>()->alpha, 1.0f);
    EXPECT_TRUE(wheel->GetComponent<FadeGroup>()->blocksRaycasts);
    ASSERT_EQ(GridList().size(), 2u);
    // The core comes first because it is listed during layout; placed parts are appended after it.
    EXPECT_EQ(GridList()[0]->tag, "Player");
    EXPECT_EQ(GridList()[1], wheel.Get());
    EXPECT_EQ(Quantity(kWheels), 2);
}

TEST_F(DragDropTest, DroppedOnAnOccupiedTileThePartThereGoesBackWithItsOverlay) {
    Play();
    const Ref<SceneObject> spike = WaitingSprite(kSpikes);
    Place(kSpikes, 1, 1);
    Ref<SceneObject> spikeOverlay;
    // The overlay is found through its target, so it must be looked up while the spike still
    // exists, before the wheel displaces it.
    for (SceneObject* overlay : Overlays())
        if (overlay->GetComponent<ElementFollower>()->target == spike) spikeOverlay = overlay;
    ASSERT_TRUE(spikeOverlay);
    EXPECT_TRUE(Near(spikeOverlay->Position(), CellWorld(1, 1))) << "the overlay followed its part onto the tile";
    EXPECT_EQ(Quantity(kSpikes), 1);

    // The wheel is released over the spike, which does not block the drop during a drag.
    const Ref<SceneObject> wheel = WaitingSprite(kWheels);
    Place(kWheels, 1, 1);
    EXPECT_FALSE(spike) << "the displaced part's sprite is destroyed";
    // The displaced spike is counted back into its own stack, 1 + 1 = 2, which also brings that
    // stack's badge back.
    EXPECT_EQ(Quantity(kSpikes), 2);
    EXPECT_TRUE(Badge(kSpikes).ActiveSelf());
    EXPECT_EQ(Slot(1, 1).m_CurrentSlot, wheel);
    EXPECT_EQ(Slot(1, 1).theItem->recordId, "wheel");
    // The spike's entry is gone and the wheel is second of two; the first entry is taken as it
    // stands in the list.
    EXPECT_EQ(GridList(), (std::vector<SceneObject*>{GridList()[0], wheel.Get()}));
    // Its overlay removes itself on its next frame.
    ASSERT_TRUE(spikeOverlay);
    // The overlay notices the loss of its target only when its own frame runs, so it outlives the
    // spike until here.
    Frames();
    EXPECT_FALSE(spikeOverlay);
}

// The core's slot is disabled and takes no drop, so releasing there ends like a release over empty
// space: the part is destroyed and its stack returns to 3.
TEST_F(DragDropTest, DroppedOnTheCoreTileThePartGoesBack) {
    Play();
    SceneObject* core = GridList().at(0);
    const Ref<SceneObject> wheel = WaitingSprite(kWheels);
    Place(kWheels, kCoreColumn, kCoreRow);
    EXPECT_FALSE(wheel);
    EXPECT_EQ(Quantity(kWheels), 3);
    EXPECT_EQ(GridList(), std::vector<SceneObject*>{core});
    EXPECT_FALSE(Slot(kCoreColumn, kCoreRow).Enabled());
    EXPECT_FALSE(Slot(kCoreColumn, kCoreRow).m_CurrentSlot);
}

TEST_F(DragDropTest, MovedBetweenTilesThePartKeepsItsPlaceInTheGridList) {
    Play();
    const Ref<SceneObject> wheel = WaitingSprite(kWheels);
    Place(kWheels, 1, 1);
    const Ref<SceneObject> block = WaitingSprite(kBlock);
    Place(kBlock, 3, 1);
    // The wheel was placed before the block, so it must still stand at index 1 after the move.
    // Removing and appending it again would put it behind the block.
    Drag(CellPixel(1, 1), CellPixel(0, 3));
    EXPECT_FALSE(Slot(1, 1).theItem);
    EXPECT_FALSE(Slot(1, 1).m_CurrentSlot);
    EXPECT_EQ(Slot(0, 3).m_CurrentSlot, wheel);
    EXPECT_EQ(AnchoredPosition(*wheel), AnchoredPosition(*Tile(0, 3)));
    EXPECT_EQ(wheel->GetComponent<DragDrop>()->m_PreviousSlot, Ref<ItemSlot>(Slot(0, 3)));
    ASSERT_EQ(GridList().size(), 3u);
    EXPECT_EQ(GridList()[1], wheel.Get());
    EXPECT_EQ(GridList()[2], block.Get());
    EXPECT_EQ(Quantity(kWheels), 2) << "moving a placed part takes nothing from its stack";
}

TEST_F(DragDropTest, LiftedAndDroppedBackOnItsTileThePartStays) {
    Play();
    const Ref<SceneObject> wheel = WaitingSprite(kWheels);
    Place(kWheels, 1, 1);
    // The tile's occupant and the dropped part are the same object here. It must not be sent back
    // as if another part had displaced it, which would show as a stack of 3 and a dead Ref.
    Drag(CellPixel(1, 1), CellPixel(1, 1));
    ASSERT_TRUE(wheel);
    EXPECT_EQ(Slot(1, 1).m_CurrentSlot, wheel);
    EXPECT_EQ(AnchoredPosition(*wheel), AnchoredPosition(*Tile(1, 1)));
    EXPECT_EQ(Quantity(kWheels), 2);
    EXPECT_EQ(GridList().size(), 2u);
}

TEST_F(DragDropTest, APlacedPartDraggedOffTheGridGoesBackToItsStack) {
    Play();
    const Ref<SceneObject> wheel = WaitingSprite(kWheels);
    Place(kWheels, 1, 1);
    // Leaving the grid has to undo the whole placement: the slot is cleared, the list entry goes,
    // and the stack climbs from 2 back to 3.
    Drag(CellPixel(1, 1), kEmptySpace);
    EXPECT_FALSE(wheel);
    EXPECT_EQ(Quantity(kWheels), 3);
    EXPECT_EQ(GridList().size(), 1u);
    EXPECT_FALSE(Slot(1, 1).m_CurrentSlot);
}

TEST_F(DragDropTest, TheCoreSpriteCannotBeDragged) {
    Play();
    SceneObject* core = GridList().at(0);
    const Vec3 before = core->Position();
    // The core's drag component is disabled, so the gesture moves nothing, and the free tile at
    // (0, 0) stays empty.
    Drag(CellPixel(kCoreColumn, kCoreRow), CellPixel(0, 0));
    EXPECT_EQ(core->Position(), before);
    EXPECT_EQ(GridList(), std::vector<SceneObject*>{core});
    EXPECT_FALSE(Slot(0, 0).m_CurrentSlot);
}

struct ValidationCase : gb::testing::NamedCase {
    const char* spriteTemplate;  // the inventory's part sprite: tagged "SlotItem" or not
    bool useValidation;
    bool accepted;
};

class SlotValidation : public EditorTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(SlotValidation, OnlyTaggedPartsLandOnValidatingSlots) {
    const ValidationCase& c = GetParam();
    Json& inventory = ComponentData("grid", "InventoryItemManagement");
    inventory["c_DraggableSpritePrefab"] = std::string("template:") + c.spriteTemplate;
    // The slot component is addressed by its position in the template. Putting another component
    // before it in the level file would make this patch the wrong one.
    level["templates"]["grid_tile"]["components"][1]["c_UseValidation"] = c.useValidation;
    Play();
    const Ref<SceneObject> wheel = WaitingSprite(kWheels);
    Place(kWheels, 1, 1);
    // A refused part goes back to its stack and its sprite is destroyed, so the Ref being alive
    // tells whether the slot accepted it.
    EXPECT_EQ(static_cast<bool>(wheel), c.accepted);
    EXPECT_EQ(Slot(1, 1).m_CurrentSlot, c.accepted ? wheel : Ref<SceneObject>{});
    // An accepted wheel joins the core in the list and leaves 2 in the stack; a refused one leaves
    // the core alone and the stack at 3.
    EXPECT_EQ(GridList().size(), c.accepted ? 2u : 1u);
    EXPECT_EQ(Quantity(kWheels), c.accepted ? 2 : 3);
}

// The tag matters only when the slot validates: the same untagged sprite is refused in the second
// case and accepted in the third.
INSTANTIATE_TEST_SUITE_P(Tags, SlotValidation,
                         ::testing::Values(ValidationCase{"TaggedOnValidatingSlot", "part_sprite", true, true},
                                           ValidationCase{"UntaggedRefused", "loose_sprite", true, false},
                                           ValidationCase{"UntaggedOnOpenSlot", "loose_sprite", false, true}),
                         gb::testing::CaseName);

// The overlay sprite of a part: it follows its part, drawn just beneath it, and goes with it.
TEST_F(DragDropTest, AnOverlayFollowsItsDraggedPartJustBeneathIt) {
    Play();
    // A plain pointer is enough here because the spike is not touched after the release that
    // destroys it.
    SceneObject* spike = WaitingSprite(kSpikes);
    Ref<SceneObject> overlay;
    for (SceneObject* o : Overlays())
        if (o->GetComponent<ElementFollower>()->target == Ref<SceneObject>(spike)) overlay = o;
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->SiblingIndex(), spike->SiblingIndex() - 1) << "placed before its part when created";
    Lift(StackPixel(kSpikes));
    Move(Pixel({1.5f, -1}));
    // The overlay follows in its own frame update, so a frame must pass after the move before its
    // position and sibling index are compared.
    Frames();
    EXPECT_TRUE(Near(overlay->Position(), Vec2(spike->Position())));
    EXPECT_EQ(overlay->SiblingIndex(), spike->SiblingIndex() - 1) << "the lifted part went last; its overlay followed";
    Release(kEmptySpace);
    ASSERT_TRUE(overlay) << "removed on the frame after its part";
    Frames();
    EXPECT_FALSE(overlay);
}

TEST_F(DragDropTest, AnOverlayThatNeverHadATargetStays) {
    Play();
    SceneObject& overlay = S().Instantiate(*engine->Level().FindTemplate("overlay_sprite"), &GridObject());
    const Ref<SceneObject> kept = overlay;
    // One frame is enough to remove an overlay whose target has gone, so surviving three shows
    // that never having had a target is treated differently from losing one.
    Frames(3);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->GetComponent<ElementFollower>()->m_AlreadyApplied);
}

}  // namespace
}  // namespace gb::editortest
