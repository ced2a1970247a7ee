/*
 * Converts vector arrays between flat and two-dimensional form, reads single elements by row and
 * column, and sorts arrays in ascending order. The flat form is row-major, so both conversions and
 * the element lookup rest on the same formula, row times column count plus column. The bubble
 * sorts and the 2D sort reorder the caller's own array and return the same pointer, while the
 * merge sorts build new arrays and leave their input as it was. Null arrays are ruled out by
 * assert only, whereas bad lengths, indices or axis choices are logged as errors and answered with
 * a fallback value.
 */
#include "util/quillmark_arrays.hpp"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/services/log.hpp"

namespace Quillmark {

namespace {

constexpr const char* kNotFormableMessage =
    "The vector3 array is not possible to be formed using the values that you have provided. For example you try "
    "to convert an array with a size of 25 into a 2D array with a second dimmention size of 6. This isn't possible "
    "as 25 / 6 = 4 remainder 1. Simply there cannot be a remainder for the function to work so you could have a "
    "second dimmention size of 5 in the example. Sorry!";

constexpr const char* kNoAxisMessage =
    "You are not sorting the Vector3 array by any values therefore the unsorted Vector3 array has been returned!";

// Copies [begin, end) of `source` into a new array.
FloatArray Slice(const std::vector<float>& source, std::size_t begin, std::size_t end) {
    return std::make_shared<std::vector<float>>(source.begin() + static_cast<std::ptrdiff_t>(begin),
                                                source.begin() + static_cast<std::ptrdiff_t>(end));
}

// The sort key of BubbleSortVector3Array: the mean of the chosen components, summed x, y, z.
float MeanOfChosen(const gb::Vec3& v, bool sortByX, bool sortByY, bool sortByZ) {
    // At least one flag must be set, or count stays 0 and the division has no meaningful result;
    // BubbleSortVector3Array returns before calling this when none is. For (1, 5, 3) with x and z
    // chosen, the key is (1 + 3) / 2 = 2.
    float sum = 0;
    int count = 0;
    if (sortByX) { sum += v.x; ++count; }
    if (sortByY) { sum += v.y; ++count; }
    if (sortByZ) { sum += v.z; ++count; }
    return sum / static_cast<float>(count);
}

}  // namespace

Vector3Array Arrays::Flatten2DVector3Array(const Vector3Array2D& the2DArray) {
    assert(the2DArray);
    auto flat = std::make_shared<std::vector<gb::Vec3>>();
    flat->reserve(the2DArray->Size());
    // The column index runs fastest, which gives the row-major order that
    // Get2DVector3ArrayFrom1DArray expects, so flattening and rebuilding with the same column
    // count restores the array.
    for (int i = 0; i < the2DArray->FirstLength(); ++i)
        for (int j = 0; j < the2DArray->SecondLength(); ++j) flat->push_back((*the2DArray)(i, j));
    return flat;
}

Vector3Array2D Arrays::Get2DVector3ArrayFrom1DArray(const Vector3Array& theArray, int secondDimmentionLength) {
    assert(theArray);
    // A length of 0 or less would divide by zero (or build a negative-sized array); refuse it
    // with an error.
    if (secondDimmentionLength <= 0) {
        gb::Log::Current().Error(
            "Quillmark.Arrays.Get2DVector3ArrayFrom1DArray: secondDimmentionLength must be positive, got " +
            std::to_string(secondDimmentionLength) + "; no array is returned.");
        return nullptr;
    }
    const int length = static_cast<int>(theArray->size());
    const int rows = length / secondDimmentionLength;
    const int rem = length % secondDimmentionLength;
    // 12 elements in rows of 5 give 2 rows and a remainder of 2, so they are refused rather than
    // cut short. An empty input passes and yields 0 rows that still know their column count.
    if (rem != 0) {
        gb::Log::Current().Error(kNotFormableMessage);
        return nullptr;
    }
    auto result = std::make_shared<Array2D<gb::Vec3>>(rows, secondDimmentionLength);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < secondDimmentionLength; ++j)
            (*result)(i, j) = (*theArray)[static_cast<std::size_t>(i * secondDimmentionLength + j)];
    return result;
}

gb::Vec3 Arrays::GetValueOf2DVector3ArrayStoredAs1DVector3Array(const Vector3Array& array1Dimmentional,
                                                                int firstDimmentionIndex,
                                                                int secondDimmentionIndex,
                                                                int secondDimmentionLength) {
    assert(array1Dimmentional);
    // In 64 bits so that a product beyond int cannot wrap into a valid-looking index.
    const int64_t index = int64_t{firstDimmentionIndex} * secondDimmentionLength + secondDimmentionIndex;
    // Only the combined index is checked, not row and column separately. Row 2, column 3 with a
    // length of 5 gives 2 x 5 + 3 = 13, which needs at least 14 elements.
    if (index < 0 || index >= static_cast<int64_t>(array1Dimmentional->size())) {
        gb::Log::Current().Error("Quillmark.Arrays.GetValueOf2DVector3ArrayStoredAs1DVector3Array: index " +
                                 std::to_string(firstDimmentionIndex) + " x " + std::to_string(secondDimmentionLength) +
                                 " + " + std::to_string(secondDimmentionIndex) + " = " + std::to_string(index) +
                                 " lies outside the array of " + std::to_string(array1Dimmentional->size()) +
                                 " elements; returning (0, 0, 0).");
        return gb::Vec3(0);
    }
    return (*array1Dimmentional)[static_cast<std::size_t>(index)];
}

FloatArray Arrays::BubbleSortFloatArray(const FloatArray& unsortedArray) {
    assert(unsortedArray);
    std::vector<float>& a = *unsortedArray;
    const std::size_t n = a.size();
    // Each pass carries the largest unsettled value to the end, so n passes are enough for any
    // order. Writing the inner bound as j + 1 < n matters for an empty array, where an unsigned n
    // - 1 would wrap round to a huge number.
    for (std::size_t pass = 0; pass < n; ++pass)
        for (std::size_t j = 0; j + 1 < n; ++j)
            if (a[j] > a[j + 1]) std::swap(a[j], a[j + 1]);
    return unsortedArray;
}

FloatArray Arrays::MergeSortFloatArray(const FloatArray& unsortedArray) {
    assert(unsortedArray);
    const std::size_t length = unsortedArray->size();
    // Ends the recursion: a single element would otherwise split into 0 and 1 elements without
    // end. Here the caller gets its own pointer back, not a copy.
    if (length < 2) return unsortedArray;
    // An odd length puts the extra element on the right: 5 splits into 2 and 3.
    const std::size_t mid = length / 2;
    const FloatArray left = Slice(*unsortedArray, 0, mid);
    const FloatArray right = Slice(*unsortedArray, mid, length);
    return merge(MergeSortFloatArray(left), MergeSortFloatArray(right));
}

// Both inputs must already be ascending, since only their front elements are compared.
FloatArray Arrays::merge(const FloatArray& left, const FloatArray& right) {
    const std::vector<float>& l = *left;
    const std::vector<float>& r = *right;
    auto result = std::make_shared<std::vector<float>>();
    result->reserve(l.size() + r.size());
    std::size_t li = 0;
    std::size_t ri = 0;
    while (li < l.size() && ri < r.size()) {
        // On a tie the left element goes first, which keeps equal values in their original order.
        if (l[li] <= r[ri])
            result->push_back(l[li++]);
        else
            result->push_back(r[ri++]);
    }
    while (li < l.size()) result->push_back(l[li++]);
    while (ri < r.size()) result->push_back(r[ri++]);
    return result;
}

Vector3Array Arrays::BubbleSortVector3Array(const Vector3Array& unsortedArray, bool sortByX, bool sortByY,
                                            bool sortByZ) {
    assert(unsortedArray);
    if (!sortByX && !sortByY && !sortByZ) {
        gb::Log::Current().Error(kNoAxisMessage);
        return unsortedArray;
    }
    std::vector<gb::Vec3>& a = *unsortedArray;
    const std::size_t n = a.size();
    // Keys are worked out once per vector, not at every comparison.
    std::vector<float> keys;
    keys.reserve(n);
    for (const gb::Vec3& v : a) keys.push_back(MeanOfChosen(v, sortByX, sortByY, sortByZ));
    for (std::size_t pass = 0; pass < n; ++pass)
        for (std::size_t j = 0; j + 1 < n; ++j)
            if (keys[j] > keys[j + 1]) {
                // Key and vector must move together, or later comparisons would use another
                // vector's key.
                std::swap(keys[j], keys[j + 1]);
                std::swap(a[j], a[j + 1]);
            }
    return unsortedArray;
}

// Takes and sorts plain floats; the halves go to MergeSortFloatArray, so the result is the same as
// calling that directly.
FloatArray Arrays::MergeSortVector3Array(const FloatArray& unsortedArray) {
    assert(unsortedArray);
    const std::size_t length = unsortedArray->size();
    if (length < 2) return unsortedArray;
    const std::size_t mid = length / 2;
    const FloatArray left = Slice(*unsortedArray, 0, mid);
    const FloatArray right = Slice(*unsortedArray, mid, length);
    return merge(MergeSortFloatArray(left), MergeSortFloatArray(right));
}

FloatArray Arrays::mergeVector3(const FloatArray& left, const FloatArray& right) { return merge(left, right); }

FloatArray2D Arrays::Sort2DFloatArrayBySecondDimension(const FloatArray2D& array) {
    assert(array);
    Array2D<float>& a = *array;
    const int m = a.SecondLength();
    // With two or more columns but no row, there is no row 0 to read; refuse it with an error.
    if (m >= 2 && a.FirstLength() == 0) {
        gb::Log::Current().Error(
            "Quillmark.Arrays.Sort2DFloatArrayBySecondDimension: the array has no row to sort; it is returned "
            "unchanged.");
        return array;
    }
    // Orders the values of row 0 across its columns; other rows are not touched. With fewer than
    // two columns the inner loop never runs, so row 0 is not read even if it does not exist.
    for (int pass = 0; pass < m; ++pass)
        for (int j = 0; j + 1 < m; ++j)
            if (a(0, j) > a(0, j + 1)) std::swap(a(0, j), a(0, j + 1));
    return array;
}

}  // namespace Quillmark
