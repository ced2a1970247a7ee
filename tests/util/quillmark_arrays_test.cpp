// Quillmark.Arrays: reshaping and its round trip, the error cases with the
// captured log, and the sorts — order, stability, NaN, and which results are the same array.
// Stability of float sorts is visible through signed zeros: 0 and -0 compare equal but keep
// their sign, so the order they come out in shows whether ties moved.
#include "util/quillmark_arrays.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/services/log.hpp"
#include "tests/util/util_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace glm {
// Readable failures for Vec3 comparisons (found by argument-dependent lookup).
static void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace glm

namespace {

using gb::Vec3;
using Quillmark::Array2D;
using Quillmark::Arrays;
using Quillmark::FloatArray;
using Quillmark::FloatArray2D;
using Quillmark::Vector3Array;
using Quillmark::Vector3Array2D;

// Compares unequal even to itself, so results that hold it are checked through Exactly, not with a
// plain vector comparison.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using gb::testing::CaseName;

// Spelled as the log is expected to hold it, "dimmention" included; correcting the spelling here
// alone would break the test that counts it.
constexpr const char* kNotFormableMessage =
    "The vector3 array is not possible to be formed using the values that you have provided. For example you try "
    "to convert an array with a size of 25 into a 2D array with a second dimmention size of 6. This isn't possible "
    "as 25 / 6 = 4 remainder 1. Simply there cannot be a remainder for the function to work so you could have a "
    "second dimmention size of 5 in the example. Sorry!";
constexpr const char* kNoAxisMessage =
    "You are not sorting the Vector3 array by any values therefore the unsorted Vector3 array has been returned!";

// The arrays are shared pointers: `a == b` asks whether both are the very same array, `*a == *b`
// whether the elements match. The tests below use both forms on purpose.
FloatArray Floats(std::vector<float> values) { return std::make_shared<std::vector<float>>(std::move(values)); }
Vector3Array Vectors(std::vector<Vec3> values) { return std::make_shared<std::vector<Vec3>>(std::move(values)); }

// (i, j, 0) at [i, j] of a rows × columns array, stored row after row.
Vector3Array Numbered(int rows, int columns) {
    // Element [i, j] lands at index i × columns + j, so in Numbered(3, 4) index 10 holds (2, 2,
    // 0). Each value tells its own origin, which makes a misplaced element easy to recognise. Zero
    // rows give an empty array.
    auto a = Vectors({});
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) a->push_back(Vec3(static_cast<float>(i), static_cast<float>(j), 0));
    return a;
}

// Values with their signs: tells 0 from -0 and compares NaN equal to NaN.
struct Signed {
    float value;
    friend bool operator==(const Signed& a, const Signed& b) {
        // Once either side is NaN the two are equal only if both are; the sign of a NaN is
        // ignored.
        if (std::isnan(a.value) || std::isnan(b.value)) return std::isnan(a.value) && std::isnan(b.value);
        // The == alone would take 0 and -0 for equal and hide a swapped tie.
        return a.value == b.value && std::signbit(a.value) == std::signbit(b.value);
    }
    friend std::ostream& operator<<(std::ostream& os, const Signed& s) {
        return os << (std::signbit(s.value) && s.value == 0 ? "-0" : std::to_string(s.value));
    }
};
// Wrapping the floats makes the vector comparison use Signed's equality, and a failure print
// through its operator<<.
std::vector<Signed> Exactly(const std::vector<float>& values) {
    std::vector<Signed> out;
    for (float v : values) out.push_back({v});
    return out;
}

using ArraysTest = gb::utiltest::LogCaptureTest;

// --- Reshaping -------------------------------------------------------------------------------

TEST_F(ArraysTest, TwentyFiveByFiveGivesFiveRowsOfFive) {
    // 25 elements in rows of 5: grid(2, 3), for example, must be flat element 2 × 5 + 3 = 13.
    const Vector3Array flat = Numbered(5, 5);
    const Vector3Array2D grid = Arrays::Get2DVector3ArrayFrom1DArray(flat, 5);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->FirstLength(), 5);
    EXPECT_EQ(grid->SecondLength(), 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ((*grid)(i, j), Vec3(i, j, 0)) << i << ", " << j;
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ArraysTest, TwentyFiveBySixLogsTheErrorAndGivesNothing) {
    EXPECT_EQ(Arrays::Get2DVector3ArrayFrom1DArray(Numbered(5, 5), 6), nullptr);
    // The first count looks for the exact message, the second makes sure that nothing else was
    // logged as an error beside it.
    EXPECT_EQ(log.Count(gb::LogLevel::Error, kNotFormableMessage), 1);
    EXPECT_EQ(Errors(), 1);
}

TEST_F(ArraysTest, NoElementsGiveZeroRowsThatKeepTheirColumnCount) {
    // 0 / 3 leaves no remainder, so an empty array is a valid input and gives a real grid, not
    // null. The column count cannot be worked out from the elements here and has to be stored.
    const Vector3Array2D grid = Arrays::Get2DVector3ArrayFrom1DArray(Vectors({}), 3);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->FirstLength(), 0);
    EXPECT_EQ(grid->SecondLength(), 3);
    EXPECT_TRUE(Arrays::Flatten2DVector3Array(grid)->empty());
    EXPECT_EQ(Errors(), 0);
}

// A non-positive second length would divide by zero: guarded with an error.
TEST_F(ArraysTest, ANonPositiveSecondLengthLogsAndGivesNothing) {
    EXPECT_EQ(Arrays::Get2DVector3ArrayFrom1DArray(Numbered(2, 2), 0), nullptr);
    // -2 divides the 4 elements without remainder, so the remainder check alone would let it
    // through; the sign needs a check of its own.
    EXPECT_EQ(Arrays::Get2DVector3ArrayFrom1DArray(Numbered(2, 2), -2), nullptr);
    EXPECT_EQ(Errors(), 2);
    // Looks at the last captured line only, so the call with -2 has to come second.
    EXPECT_TRUE(LastErrorMentions("Quillmark.Arrays.Get2DVector3ArrayFrom1DArray: secondDimmentionLength must be "
                                  "positive, got -2"));
    // The length is rejected before the remainder check, so that message does not appear as well.
    EXPECT_EQ(log.Count(kNotFormableMessage), 0);
}

struct ShapeCase : gb::testing::NamedCase {
    // May be 0; the reshape has to find it again from the element count and `columns`.
    int rows;
    // Passed as the second length, so it must be positive.
    int columns;
};

class ReshapeRoundTrip : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ReshapeRoundTrip, FlatteningGivesBackTheInputOrderInANewArray) {
    const Vector3Array flat = Numbered(GetParam().rows, GetParam().columns);
    const Vector3Array2D grid = Arrays::Get2DVector3ArrayFrom1DArray(flat, GetParam().columns);
    ASSERT_TRUE(grid);
    // The row count is not passed in: it comes from the division, 12 / 4 = 3 for ThreeByFour.
    EXPECT_EQ(grid->FirstLength(), GetParam().rows);
    EXPECT_EQ(grid->Elements(), *flat);  // row-major storage is the 1D order
    const Vector3Array back = Arrays::Flatten2DVector3Array(grid);
    EXPECT_EQ(*back, *flat);
    // Compares the pointers: flattening must hand out a new array, so that changing the result
    // leaves the input alone.
    EXPECT_NE(back, flat);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReshapeRoundTrip, ::testing::Values(
    ShapeCase{"FiveByFive",  5, 5},
    ShapeCase{"OneRow",      1, 7},
    ShapeCase{"OneColumn",   6, 1},
    ShapeCase{"ThreeByFour", 3, 4},
    ShapeCase{"Empty",       0, 4}),
    CaseName);

TEST(Flatten2DVector3Array, GoesRowAfterRow) {
    // The grid is written out by hand, not made by the reshape: in the round trip above, matching
    // mistakes in the two directions would cancel out.
    const auto grid = std::make_shared<Array2D<Vec3>>(Array2D<Vec3>{
        {Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)},
        {Vec3(4, 0, 0), Vec3(5, 0, 0), Vec3(6, 0, 0)}});
    EXPECT_EQ(*Arrays::Flatten2DVector3Array(grid),
              (std::vector<Vec3>{Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0), Vec3(4, 0, 0), Vec3(5, 0, 0),
                                 Vec3(6, 0, 0)}));
}

// --- Reading a 2D array stored as 1D ---------------------------------------------------------

struct ReadCase : gb::testing::NamedCase {
    // The element read is firstIndex × secondLength + secondIndex. Only that sum is checked
    // against the array, so a single index may lie outside its row.
    int firstIndex;
    int secondIndex;
    int secondLength;
    Vec3 value;  // from Numbered(3, 4): (i, j, 0)
};

// Takes the parameter through WithParamInterface because ArraysTest already brings in
// ::testing::Test; TestWithParam would add that base a second time.
class GetValueStoredAs1D : public ArraysTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(GetValueStoredAs1D, ReadsTheCombinedIndex) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(Arrays::GetValueOf2DVector3ArrayStoredAs1DVector3Array(Numbered(3, 4), c.firstIndex, c.secondIndex,
                                                                     c.secondLength),
              c.value);
    EXPECT_EQ(Errors(), 0);
}

// The unusual cases worked out: ColumnPastRowEnd reads 0 × 4 + 5 = 5, which is the second element
// of row 1; NegativeColumn reads 1 × 4 − 1 = 3, the end of row 0; OtherRowLength reads 2 × 5 + 0 =
// 10.
INSTANTIATE_TEST_SUITE_P(Cases, GetValueStoredAs1D, ::testing::Values(
    ReadCase{"First",               0, 0, 4, Vec3(0, 0, 0)},
    ReadCase{"Middle",              1, 2, 4, Vec3(1, 2, 0)},
    ReadCase{"Last",                2, 3, 4, Vec3(2, 3, 0)},
    ReadCase{"ColumnPastRowEnd",    0, 5, 4, Vec3(1, 1, 0)},   // only the combined index is bounded
    ReadCase{"NegativeColumn",      1, -1, 4, Vec3(0, 3, 0)},
    ReadCase{"OtherRowLength",      2, 0, 5, Vec3(2, 2, 0)}),  // index 10 of the 3 × 4 storage
    CaseName);

// A combined index outside the array: guarded with an error and a zero vector.
TEST_F(ArraysTest, ACombinedIndexOutsideTheArrayLogsAndGivesZero) {
    // The 12 elements have indexes 0 to 11: 3 × 4 + 0 = 12 is just past the end, and 0 × 4 − 1 =
    // −1 just before the start.
    EXPECT_EQ(Arrays::GetValueOf2DVector3ArrayStoredAs1DVector3Array(Numbered(3, 4), 3, 0, 4), Vec3(0));
    EXPECT_EQ(Arrays::GetValueOf2DVector3ArrayStoredAs1DVector3Array(Numbered(3, 4), 0, -1, 4), Vec3(0));
    // A product beyond int does not wrap round into the array.
    EXPECT_EQ(Arrays::GetValueOf2DVector3ArrayStoredAs1DVector3Array(Numbered(3, 4), 65536, 1, 65536), Vec3(0));
    // One error for each call. The product in the last one is 2^32, which cut to 32 bits would be
    // 0; adding 1 would then read a valid element and log nothing.
    EXPECT_EQ(Errors(), 3);
    EXPECT_TRUE(LastErrorMentions("Quillmark.Arrays.GetValueOf2DVector3ArrayStoredAs1DVector3Array: index "));
}

// --- Float sorts -----------------------------------------------------------------------------

struct SortCase : gb::testing::NamedCase {
    std::vector<float> input;
    // Compared through Exactly, so the sign of each zero is part of the expected result.
    std::vector<float> sorted;
};

// Both sorts agree on these, ties and NaN-free inputs alike.
const auto kSortCases = ::testing::Values(
    SortCase{"Empty",          {},                      {}},
    SortCase{"One",            {4},                     {4}},
    SortCase{"Two",            {2, 1},                  {1, 2}},
    SortCase{"ThreeOneTwo",    {3, 1, 2},               {1, 2, 3}},
    SortCase{"Reversed",       {5, 4, 3, 2, 1},         {1, 2, 3, 4, 5}},
    SortCase{"Duplicates",     {2, 1, 2, 1, 0},         {0, 1, 1, 2, 2}},
    SortCase{"Negatives",      {-1, 3, -7, 0.5f},       {-7, -1, 0.5f, 3}},
    SortCase{"ZerosKeepOrder", {0.f, -1, -0.f, 2, 0.f}, {-1, 0.f, -0.f, 0.f, 2}},   // stable
    SortCase{"NegZeroFirst",   {-0.f, 0.f},             {-0.f, 0.f}},
    SortCase{"PosZeroFirst",   {0.f, -0.f},             {0.f, -0.f}});

// The fixture of the table cases only. The plain TEST with the same suite name further down does
// not use it, and the two stay apart because the instantiated suite runs under the prefix
// "Cases/".
class BubbleSortFloatArray : public ::testing::TestWithParam<SortCase> {};

TEST_P(BubbleSortFloatArray, SortsInPlaceAndReturnsTheSameArray) {
    const FloatArray input = Floats(GetParam().input);
    // Taken before the sort, to show afterwards that the returned handle still leads to the
    // original vector.
    const std::vector<float>* storage = input.get();
    const FloatArray result = Arrays::BubbleSortFloatArray(input);
    EXPECT_EQ(result, input);
    EXPECT_EQ(result.get(), storage);
    // Checks `input`, not `result`: the caller's own array must have changed.
    EXPECT_EQ(Exactly(*input), Exactly(GetParam().sorted));
}

INSTANTIATE_TEST_SUITE_P(Cases, BubbleSortFloatArray, kSortCases, CaseName);

class MergeSortFloatArray : public ::testing::TestWithParam<SortCase> {};

TEST_P(MergeSortFloatArray, SortsStablyIntoANewArrayFromTwoElementsOn) {
    const FloatArray input = Floats(GetParam().input);
    const FloatArray result = Arrays::MergeSortFloatArray(input);
    EXPECT_EQ(Exactly(*result), Exactly(GetParam().sorted));
    // Fewer than two elements leave nothing to merge, so the sort hands its input back. A caller
    // that changes the result then changes the input too, which does not happen with longer
    // arrays.
    if (GetParam().input.size() < 2) {
        EXPECT_EQ(result, input);  // the very array
    } else {
        EXPECT_NE(result.get(), input.get());
        EXPECT_EQ(Exactly(*input), Exactly(GetParam().input));  // left as it was
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeSortFloatArray, kSortCases, CaseName);

class MergeSortVector3Array : public ::testing::TestWithParam<SortCase> {};

// Despite its name, a float sort behaving exactly as MergeSortFloatArray.
TEST_P(MergeSortVector3Array, BehavesAsMergeSortFloatArray) {
    const FloatArray input = Floats(GetParam().input);
    const FloatArray result = Arrays::MergeSortVector3Array(input);
    // The reference sort gets a fresh array from the parameter, so neither call can influence the
    // other.
    EXPECT_EQ(Exactly(*result), Exactly(*Arrays::MergeSortFloatArray(Floats(GetParam().input))));
    EXPECT_EQ(Exactly(*result), Exactly(GetParam().sorted));
    // Both directions in one check: the same array below two elements, a different one from two
    // on.
    EXPECT_EQ(result == input, GetParam().input.size() < 2);
    EXPECT_EQ(Exactly(*input), Exactly(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeSortVector3Array, kSortCases, CaseName);

TEST(MergeSortFloatArray, OneElementIsThatVeryArray) {
    const FloatArray one = Floats({7});
    EXPECT_EQ(Arrays::MergeSortFloatArray(one), one);
}

TEST(MergeSortFloatArray, ThreeOneTwoGivesANewArrayAndLeavesTheInput) {
    const FloatArray input = Floats({3, 1, 2});
    const FloatArray result = Arrays::MergeSortFloatArray(input);
    // Compares the arrays' identity; the two lines after it compare their contents.
    EXPECT_NE(result, input);
    EXPECT_EQ(*result, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(*input, (std::vector<float>{3, 1, 2}));
}

TEST(FloatSorts, AgreeWithStableSortOnRandomInput) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 rng(61);
    std::uniform_int_distribution<int> value(-20, 20);  // many ties
    // Odd lengths such as 3, 7 and 33 cannot be split into equal halves. With 41 possible values,
    // the 100 elements are certain to contain ties.
    for (int length : {2, 3, 7, 16, 33, 100}) {
        std::vector<float> values;
        // The halves from -10 to 10 are exact in float, and an integer 0 never becomes -0. Equal
        // values are therefore identical here: this test checks the order, while the signed zeros
        // in kSortCases check stability.
        for (int k = 0; k < length; ++k) values.push_back(static_cast<float>(value(rng)) * 0.5f);
        std::vector<float> expected = values;
        std::stable_sort(expected.begin(), expected.end());
        EXPECT_EQ(*Arrays::MergeSortFloatArray(Floats(values)), expected) << length;
        EXPECT_EQ(*Arrays::BubbleSortFloatArray(Floats(values)), expected) << length;
    }
}

// NaN compares false both ways: the bubble sort never moves it by its own comparison, so it
// splits the array into parts sorted on their own.
TEST(BubbleSortFloatArray, NaNStaysWhereItIs) {
    // 3 > NaN and NaN > 1 are both false, so nothing crosses index 1. Only the pair 1, 0 behind it
    // is swapped, and 3 stays in front although smaller values follow.
    const FloatArray a = Floats({3, kNaN, 1, 0});
    Arrays::BubbleSortFloatArray(a);
    EXPECT_EQ(Exactly(*a), Exactly({3, kNaN, 0, 1}));
}

// In the merge a NaN head, on either side, loses to the right head.
TEST(MergeSortFloatArray, ANaNHeadTakesTheRightHead) {
    // 1 <= NaN is false, so the right head NaN goes first. In the next line NaN <= 1 is false too,
    // and 1 goes first. The place of a NaN thus depends on where it stood in the input.
    EXPECT_EQ(Exactly(*Arrays::MergeSortFloatArray(Floats({1, kNaN}))), Exactly({kNaN, 1}));
    EXPECT_EQ(Exactly(*Arrays::MergeSortFloatArray(Floats({kNaN, 1}))), Exactly({1, kNaN}));
    // [2] against the sorted right half [1, NaN]: 1, then NaN (2 <= NaN is false), then 2.
    EXPECT_EQ(Exactly(*Arrays::MergeSortFloatArray(Floats({2, kNaN, 1}))), Exactly({1, kNaN, 2}));
}

// --- Vec3 bubble sort ------------------------------------------------------------------------

struct Vector3SortCase : gb::testing::NamedCase {
    // Choose the components whose mean is the sort key. At least one must be true in this table,
    // as a sort without an axis logs an error and these cases expect none.
    bool byX, byY, byZ;
    std::vector<Vec3> input;
    std::vector<Vec3> sorted;
};

class BubbleSortVector3Array : public ArraysTest, public ::testing::WithParamInterface<Vector3SortCase> {};

TEST_P(BubbleSortVector3Array, SortsInPlaceByTheMeanOfTheChosenComponents) {
    const Vector3SortCase& c = GetParam();
    const Vector3Array input = Vectors(c.input);
    const Vector3Array result = Arrays::BubbleSortVector3Array(input, c.byX, c.byY, c.byZ);
    EXPECT_EQ(result, input);
    EXPECT_EQ(*input, c.sorted);
    EXPECT_EQ(Errors(), 0);
}

// ByXAndZ takes (0 + 6) / 2 = 3, (5 + 0) / 2 = 2.5 and (1 + 1) / 2 = 1. If y counted, the second
// vector would have the key 105 / 3 = 35 and come last instead of in the middle. ByAllThree works
// the same way with three components: 6 / 3 = 2, 3 / 3 = 1, 9 / 3 = 3.
INSTANTIATE_TEST_SUITE_P(Cases, BubbleSortVector3Array, ::testing::Values(
    Vector3SortCase{"ByYAlone", false, true, false,
                    {Vec3(0, 5, 0), Vec3(9, 1, 0)}, {Vec3(9, 1, 0), Vec3(0, 5, 0)}},
    Vector3SortCase{"EqualKeysKeepOrder", true, false, false,
                    {Vec3(1, 9, 0), Vec3(1, 2, 0), Vec3(0, 0, 0)}, {Vec3(0, 0, 0), Vec3(1, 9, 0), Vec3(1, 2, 0)}},
    Vector3SortCase{"ByXAlone", true, false, false,
                    {Vec3(3, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0)}, {Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)}},
    Vector3SortCase{"ByXAndZ", true, false, true,  // keys 3, 2.5, 1; y plays no part
                    {Vec3(0, -9, 6), Vec3(5, 100, 0), Vec3(1, 0, 1)}, {Vec3(1, 0, 1), Vec3(5, 100, 0), Vec3(0, -9, 6)}},
    Vector3SortCase{"ByXAndZTiesByMean", true, false, true,  // keys 2, 2: a tie, kept
                    {Vec3(4, 0, 0), Vec3(0, 0, 4)}, {Vec3(4, 0, 0), Vec3(0, 0, 4)}},
    Vector3SortCase{"ByAllThree", true, true, true,  // keys 2, 1, 3
                    {Vec3(6, 0, 0), Vec3(1, 1, 1), Vec3(3, 3, 3)}, {Vec3(1, 1, 1), Vec3(6, 0, 0), Vec3(3, 3, 3)}},
    Vector3SortCase{"ByZAlone", false, false, true,
                    {Vec3(0, 0, 2), Vec3(0, 0, -2)}, {Vec3(0, 0, -2), Vec3(0, 0, 2)}},
    Vector3SortCase{"Empty", true, true, false, {}, {}}),
    CaseName);

TEST_F(ArraysTest, Vector3SortWithoutAnAxisLogsAndReturnsTheArrayUntouched) {
    // Out of order by x on purpose, so that a sort by x would show in the contents checked below.
    const Vector3Array input = Vectors({Vec3(3, 0, 0), Vec3(1, 0, 0)});
    const Vector3Array result = Arrays::BubbleSortVector3Array(input, false, false, false);
    EXPECT_EQ(result, input);
    EXPECT_EQ(*input, (std::vector<Vec3>{Vec3(3, 0, 0), Vec3(1, 0, 0)}));
    EXPECT_EQ(log.Count(gb::LogLevel::Error, kNoAxisMessage), 1);
    EXPECT_EQ(Errors(), 1);
}

// --- Sorting the first row of a 2D float array ------------------------------------------------

TEST_F(ArraysTest, Sort2DSortsOnlyTheFirstRowInPlace) {
    // The second row is out of order as well; finding it unchanged shows that the sort stops at
    // row 0.
    const FloatArray2D grid = std::make_shared<Array2D<float>>(Array2D<float>{{3, 1}, {9, 0}});
    const FloatArray2D result = Arrays::Sort2DFloatArrayBySecondDimension(grid);
    EXPECT_EQ(result, grid);
    EXPECT_EQ(*grid, (Array2D<float>{{1, 3}, {9, 0}}));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ArraysTest, Sort2DSortsALongerRowStablyAndLeavesTheOthers) {
    const FloatArray2D grid =
        std::make_shared<Array2D<float>>(Array2D<float>{{4, -0.f, 2, 0.f, -3}, {5, 4, 3, 2, 1}, {0, 0, 0, 0, 9}});
    Arrays::Sort2DFloatArrayBySecondDimension(grid);
    // Elements() is stored row after row, so with 5 columns the first 5 floats are row 0 and the
    // remaining 10 are rows 1 and 2.
    const std::vector<float> firstRow(grid->Elements().begin(), grid->Elements().begin() + 5);
    // -0 stood before 0 in the input and must still do so.
    EXPECT_EQ(Exactly(firstRow), Exactly({-3, -0.f, 0.f, 2, 4}));
    EXPECT_EQ(std::vector<float>(grid->Elements().begin() + 5, grid->Elements().end()),
              (std::vector<float>{5, 4, 3, 2, 1, 0, 0, 0, 0, 9}));
}

TEST_F(ArraysTest, Sort2DOfOneColumnOrNoneNeedsNoRow) {
    for (int columns : {0, 1}) {
        // With fewer than two columns there is nothing to compare, so the missing row is not
        // reached and no error is logged.
        const FloatArray2D grid = std::make_shared<Array2D<float>>(0, columns);
        EXPECT_EQ(Arrays::Sort2DFloatArrayBySecondDimension(grid), grid);
    }
    EXPECT_EQ(Errors(), 0);
}

// Columns but no row, so there is no first row to read: guarded with an error.
TEST_F(ArraysTest, Sort2DWithColumnsButNoRowLogsAndReturnsTheArray) {
    // From two columns on the sort has to read row 0, which does not exist here. The caller still
    // gets its own array back, not null.
    const FloatArray2D grid = std::make_shared<Array2D<float>>(0, 3);
    EXPECT_EQ(Arrays::Sort2DFloatArrayBySecondDimension(grid), grid);
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(LastErrorMentions("Quillmark.Arrays.Sort2DFloatArrayBySecondDimension: the array has no row"));
}

}  // namespace
