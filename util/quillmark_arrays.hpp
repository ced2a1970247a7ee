#pragma once
// Quillmark.Arrays: reshaping Vec3 arrays between one and two dimensions, and
// bubble and merge sorts of float and Vec3 arrays. No caller in the game; they belong to the
// library.
//
// Callers can rely on which results are "the same array" they passed in and which are new
// ones, so arrays here are shared pointers to their storage:
// the bubble sorts sort in place and hand back the pointer they were given, the merge sort hands
// back the very pointer it got when the array is shorter than 2 and a fresh one otherwise, and
// "nothing" is a null pointer. Inputs are never null (asserted); that is the caller's to keep.
#include <memory>
#include <vector>

#include "platform/math/math_types.hpp"
#include "util/array_2d.hpp"

namespace Quillmark {

using FloatArray = std::shared_ptr<std::vector<float>>;
using Vector3Array = std::shared_ptr<std::vector<gb::Vec3>>;
using FloatArray2D = std::shared_ptr<Array2D<float>>;
using Vector3Array2D = std::shared_ptr<Array2D<gb::Vec3>>;

class Arrays final {
public:
    Arrays() = delete;

    // A new array of every element, row after row.
    static Vector3Array Flatten2DVector3Array(const Vector3Array2D& the2DArray);

    // A new array of length / secondDimmentionLength rows, element [i, j] taken from
    // theArray[i × secondDimmentionLength + j]; 0 elements give 0 rows. When the length does not
    // divide evenly, logs the not-formable error and returns null. `secondDimmentionLength` must
    // be positive; otherwise (it would divide by zero) this logs an error and returns null.
    static Vector3Array2D Get2DVector3ArrayFrom1DArray(const Vector3Array& theArray, int secondDimmentionLength);

    // array1Dimmentional[firstDimmentionIndex × secondDimmentionLength + secondDimmentionIndex].
    // Only the combined index is checked, so a column past the row's end reads into the next
    // row. A combined index outside the array is the caller's fault; rather than reading outside
    // the storage it logs an error and gives (0, 0, 0).
    static gb::Vec3 GetValueOf2DVector3ArrayStoredAs1DVector3Array(const Vector3Array& array1Dimmentional,
                                                                   int firstDimmentionIndex,
                                                                   int secondDimmentionIndex,
                                                                   int secondDimmentionLength);

    // In place, n full passes, swapping neighbours only when strictly out of order: ascending
    // and stable, and a NaN never moves by its own comparison. Returns `unsortedArray` itself.
    // O(n²) always; there is no early exit.
    static FloatArray BubbleSortFloatArray(const FloatArray& unsortedArray);

    // Top-down merge sort, ascending and stable. Shorter than 2: `unsortedArray` itself.
    // Otherwise a new array, the input left as it was.
    static FloatArray MergeSortFloatArray(const FloatArray& unsortedArray);

private:
    // A new array of both inputs merged; on ties, and only then, the left head goes first. A NaN
    // head on either side compares false, so the right head is taken.
    static FloatArray merge(const FloatArray& left, const FloatArray& right);

public:
    // In place by the mean of the chosen components (x alone, (x + z) / 2, (x + y + z) / 3, ...),
    // each key computed once before sorting, then as BubbleSortFloatArray on the keys. With no
    // axis chosen, logs an error and returns the array untouched. Returns `unsortedArray` itself.
    static Vector3Array BubbleSortVector3Array(const Vector3Array& unsortedArray, bool sortByX, bool sortByY,
                                               bool sortByZ);

    // Despite its name, it takes and returns float arrays and sorts exactly as MergeSortFloatArray.
    static FloatArray MergeSortVector3Array(const FloatArray& unsortedArray);

private:
    // Exactly as merge; nothing calls it.
    static FloatArray mergeVector3(const FloatArray& left, const FloatArray& right);

public:
    // In place: bubble-sorts the first row (i = 0) across the second dimension; the other rows
    // stay as they are. Returns `array` itself. With two or more columns the array must have a
    // row; without one this logs an error and returns it unchanged.
    static FloatArray2D Sort2DFloatArrayBySecondDimension(const FloatArray2D& array);
};

}  // namespace Quillmark
