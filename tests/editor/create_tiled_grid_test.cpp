// The build grid laid out on the first frame: cell centres for every alignment, the creation
// order, the core tile and its sprite, and grids whose core or size lies outside the grid.
#include "tests/editor/editor_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::editortest {
namespace {

using Vertical = CreateTiledGrid::VerticalAlignment;
using Horizontal = CreateTiledGrid::HorizontalAlignment;

// The grid object of the level stands at world (0, 1.5).
constexpr float kAx = 0, kAy = 1.5f;
// Width and height differ, so a position worked out with the wrong one of the two does not match
// the expected centres.
constexpr float kW = 2, kH = 3;

class CreateTiledGridTest : public EditorTest {
public:
    // Creation hooks done, first frame not yet run: the grid's fields can still change.
    CreateTiledGrid& Configure(Vertical v, Horizontal h, int nx, int ny, int coreX, int coreY) {
        // Grid() looks the component up in the booted scene, so Boot has to come first. The tiles
        // are laid out by the caller's first Frames() call, so every field below must be set
        // before that.
        Boot();
        CreateTiledGrid& grid = Grid();
        grid.c_BaseTileWidth = kW;
        grid.c_BaseTileHeight = kH;
        grid.c_VerticalTileAlignment = v;
        grid.c_HorizontalTileAlignment = h;
        grid.AmountOfTilesOnXAxis = nx;
        grid.AmountOfTilesOnYAxis = ny;
        grid.PlayerPositionX = coreX;
        grid.PlayerPositionY = coreY;
        return grid;
    }
    std::vector<SceneObject*> Tiles() {
        std::vector<SceneObject*> out;
        // A slot component is what tells tiles apart from the part sprites and overlays, which are
        // children of the same grid object. The result keeps sibling order, and the alignment test
        // reads that as creation order.
        for (SceneObject* child : GridObject().Children())
            if (child->GetComponent<ItemSlot>()) out.push_back(child);
        return out;
    }
    SceneObject* CoreSprite() {
        // The tag picks the core out of all live part sprites. Null means there is no core sprite,
        // the expected result when the core cell lies outside the grid.
        for (SceneObject* sprite : PartSprites())
            if (sprite->tag == "Player") return sprite;
        return nullptr;
    }
};

struct AlignmentCase : gb::testing::NamedCase {
    Vertical vertical;
    Horizontal horizontal;
    // With W = 2, the columns {-1, 0, 1} stand for world x -2, 0 and 2.
    std::vector<float> columns;  // centres, in W from the grid object's x
    // With H = 3 and the grid object at y 1.5, the rows {-0.5, 0.5} stand for world y 0 and 3.
    std::vector<float> rows;     // centres, in H from its y
};

class GridAlignment : public CreateTiledGridTest, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(GridAlignment, CellCentresLieWhereTheAlignmentPutsThem) {
    const AlignmentCase& c = GetParam();
    // The grid's size is taken from the lists, so a case cannot expect more or fewer cells than it
    // asks for.
    const int nx = static_cast<int>(c.columns.size()), ny = static_cast<int>(c.rows.size());
    CreateTiledGrid& grid = Configure(c.vertical, c.horizontal, nx, ny, 0, 0);
    Frames();
    // The start position is the centre of the first column and the lowest row, not a corner. For
    // TopLeftCorner it is x 0 + 0.5 * 2 = 1 and y 1.5 + 0.5 * 3 = 3.
    EXPECT_FLOAT_EQ(grid.m_StartXPosition, kAx + c.columns.front() * kW);
    EXPECT_FLOAT_EQ(grid.m_StartYPosition, kAy + c.rows.front() * kH);
    // Column by column, each from the bottom up; the core tile takes its turn in that order.
    const auto tiles = Tiles();
    // This has to stop the test on a mismatch, because the loop below indexes the tiles without a
    // bounds check.
    ASSERT_EQ(tiles.size(), static_cast<size_t>(nx * ny));
    size_t k = 0;
    for (float column : c.columns)
        for (float row : c.rows) {
            // The index moves on here, so the messages name k - 1. In TopLeftCorner tile 0 is at
            // (1, 3), tile 1 above it at (1, 6), and tile 2 starts the next column at (3, 3).
            const Vec3 p = tiles[k++]->Position();
            EXPECT_FLOAT_EQ(p.x, kAx + column * kW) << "tile " << k - 1;
            EXPECT_FLOAT_EQ(p.y, kAy + row * kH) << "tile " << k - 1;
            EXPECT_FLOAT_EQ(p.z, 0) << "tile " << k - 1;
        }
}

// Middle centres the cells on the object: an odd count puts one at 0, an even count straddles it
// at -0.5 and 0.5. Left and Top start half a cell past the object and grow away from it; Right and
// Bottom end half a cell before it.
INSTANTIATE_TEST_SUITE_P(
    Alignments, GridAlignment,
    ::testing::Values(
        AlignmentCase{"MiddleThreeColumns", Vertical::Middle, Horizontal::Middle, {-1, 0, 1}, {-0.5f, 0.5f}},
        AlignmentCase{"MiddleTwoColumns", Vertical::Middle, Horizontal::Middle, {-0.5f, 0.5f}, {0}},
        AlignmentCase{"TopTwoRows", Vertical::Top, Horizontal::Middle, {0}, {0.5f, 1.5f}},
        AlignmentCase{"BottomTwoRows", Vertical::Bottom, Horizontal::Middle, {0}, {-1.5f, -0.5f}},
        AlignmentCase{"LeftTwoColumns", Vertical::Middle, Horizontal::Left, {0.5f, 1.5f}, {0}},
        AlignmentCase{"RightTwoColumns", Vertical::Middle, Horizontal::Right, {-1.5f, -0.5f}, {0}},
        AlignmentCase{"BottomRightCorner", Vertical::Bottom, Horizontal::Right, {-1.5f, -0.5f}, {-1.5f, -0.5f}},
        AlignmentCase{"TopLeftCorner", Vertical::Top, Horizontal::Left, {0.5f, 1.5f, 2.5f}, {0.5f, 1.5f}}),
    gb::testing::CaseName);

TEST_F(CreateTiledGridTest, TheCoreTileTakesNoDropsAndCarriesTheUndraggableCoreSprite) {
    Play();
    SceneObject* core = CoreSprite();
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(Near(core->Position(), CellWorld(kCoreColumn, kCoreRow)));
    EXPECT_EQ(core->Parent(), &GridObject());
    EXPECT_EQ(core->GetComponent<UiImage>()->sprite, SpriteRef{engine->Level().FindSprite("core")});
    EXPECT_FALSE(core->GetComponent<DragDrop>()->Enabled());
    EXPECT_EQ(ItemOf(*core), "core");
    // The core is an entry of the grid list, yet it does not count as an item on the grid.
    EXPECT_EQ(GridList(), std::vector<SceneObject*>{core});
    EXPECT_FALSE(Inventory().AreItemsOnGrid());
    // Exactly one disabled slot, together with the check that the core's slot is disabled, proves
    // that all other tiles accept drops.
    int disabledSlots = 0;
    for (SceneObject* tile : Tiles()) disabledSlots += !tile->GetComponent<ItemSlot>()->Enabled();
    EXPECT_EQ(disabledSlots, 1);
    EXPECT_FALSE(Slot(kCoreColumn, kCoreRow).Enabled());
    // The core part has no overlay picture: nothing follows the core sprite.
    for (SceneObject* overlay : Overlays())
        EXPECT_NE(overlay->GetComponent<ElementFollower>()->target, Ref<SceneObject>(core));
}

TEST_F(CreateTiledGridTest, ACorePartWithAnOverlayPictureGetsAnOverlayJustBeforeTheCoreSprite) {
    // The patch must precede Play, because Boot turns the JSON into level data once.
    level["items"]["core"]["SecondaryOverlayIcon"] = "sprite:spike_glow";
    Play();
    SceneObject* core = CoreSprite();
    ASSERT_NE(core, nullptr);
    SceneObject* overlay = nullptr;
    for (SceneObject* o : Overlays())
        if (o->GetComponent<ElementFollower>()->target == Ref<SceneObject>(core)) overlay = o;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetComponent<UiImage>()->sprite, SpriteRef{engine->Level().FindSprite("spike_glow")});
    // One sibling index lower means the overlay is drawn directly beneath the core sprite.
    EXPECT_EQ(overlay->SiblingIndex(), core->SiblingIndex() - 1);
    EXPECT_TRUE(Near(overlay->Position(), CellWorld(kCoreColumn, kCoreRow)));
}

struct CoreOutsideCase : gb::testing::NamedCase {
    int coreX, coreY;
};

class CoreOutsideGrid : public CreateTiledGridTest, public ::testing::WithParamInterface<CoreOutsideCase> {};

TEST_P(CoreOutsideGrid, EveryCellGetsAnOrdinaryTileAndNoCoreSpriteExists) {
    // Five columns and four rows make 0..4 and 0..3 the valid core cells, so 5 and 4 are the first
    // values past the end.
    Configure(Vertical::Middle, Horizontal::Middle, 5, 4, GetParam().coreX, GetParam().coreY);
    Frames();
    const auto tiles = Tiles();
    EXPECT_EQ(tiles.size(), 20u);
    for (SceneObject* tile : tiles) EXPECT_TRUE(tile->GetComponent<ItemSlot>()->Enabled()) << tile->Path();
    EXPECT_EQ(CoreSprite(), nullptr);
    EXPECT_TRUE(GridList().empty());
}

// In each case only one coordinate is outside the grid, so either one alone must be enough to
// leave the core out.
INSTANTIATE_TEST_SUITE_P(Cores, CoreOutsideGrid,
                         ::testing::Values(CoreOutsideCase{"ColumnPastTheEnd", 5, 0},
                                           CoreOutsideCase{"RowPastTheTop", 0, 4},
                                           CoreOutsideCase{"NegativeColumn", -1, 0},
                                           CoreOutsideCase{"NegativeRow", 2, -1}),
                         gb::testing::CaseName);

struct EmptyGridCase : gb::testing::NamedCase {
    int nx, ny;
};

class EmptyGrid : public CreateTiledGridTest, public ::testing::WithParamInterface<EmptyGridCase> {};

TEST_P(EmptyGrid, NoTilesAndNoCoreButTheStartIsStillComputed) {
    const EmptyGridCase& c = GetParam();
    // The core cell (0, 0) would be valid in a grid with cells, so its absence here comes from the
    // size alone.
    CreateTiledGrid& grid = Configure(Vertical::Bottom, Horizontal::Right, c.nx, c.ny, 0, 0);
    Frames();
    EXPECT_TRUE(Tiles().empty());
    EXPECT_EQ(CoreSprite(), nullptr);
    EXPECT_TRUE(GridList().empty());
    // Right alignment starts n widths left of the object plus half a cell. No columns give 0 - 0 +
    // 1 = 1, and -2 columns give 0 + 4 + 1 = 5: the count is used as it stands, not clamped to
    // zero.
    EXPECT_FLOAT_EQ(grid.m_StartXPosition, kAx - kW * static_cast<float>(c.nx) + kW / 2);
    EXPECT_FLOAT_EQ(grid.m_StartYPosition, kAy - kH * static_cast<float>(c.ny) + kH / 2);
    EXPECT_EQ(Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyGrid,
                         ::testing::Values(EmptyGridCase{"NoColumns", 0, 4}, EmptyGridCase{"NoRows", 5, 0},
                                           EmptyGridCase{"NegativeColumns", -2, 3}),
                         gb::testing::CaseName);

TEST_F(CreateTiledGridTest, AGridWithoutATileTemplateIsReportedAndLaysOutNothing) {
    // The template reference is cleared in the JSON before Play, so the grid already lacks it when
    // the first frame lays out the level.
    ComponentData("grid", "CreateTiledGrid")["c_BaseTilePrefab"] = nullptr;
    Play();
    EXPECT_TRUE(Tiles().empty());
    EXPECT_EQ(Logged("CreateTiledGrid: c_BaseTilePrefab is not set; no grid is laid out"), 1);
    // The inventory is unaffected: its stacks still come out.
    EXPECT_NE(WaitingSprite(0), nullptr);
}

}  // namespace
}  // namespace gb::editortest
