#pragma once
// A rectangular two-dimensional array for the Quillmark library: a first dimension (rows,
// index i), a second dimension (columns, index j) and row-major storage, so element [i, j] sits
// at i × SecondLength() + j. A 0-row array still knows its column count.
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace Quillmark {

template <typename T>
class Array2D {
public:
    Array2D() = default;
    // firstLength × secondLength value-initialised elements.
    Array2D(int firstLength, int secondLength)
        : m_firstLength(firstLength),
          m_secondLength(secondLength),
          m_elements(static_cast<std::size_t>(firstLength) * static_cast<std::size_t>(secondLength)) {
        assert(firstLength >= 0 && secondLength >= 0);
    }
    // Row by row, for tables in code: Array2D<float>{{3, 1}, {9, 0}}. Every row the same length.
    Array2D(std::initializer_list<std::initializer_list<T>> rows)
        : m_firstLength(static_cast<int>(rows.size())),
          m_secondLength(rows.size() == 0 ? 0 : static_cast<int>(rows.begin()->size())) {
        m_elements.reserve(static_cast<std::size_t>(m_firstLength) * static_cast<std::size_t>(m_secondLength));
        for (const auto& row : rows) {
            assert(static_cast<int>(row.size()) == m_secondLength && "every row needs the same length");
            m_elements.insert(m_elements.end(), row.begin(), row.end());
        }
    }

    int FirstLength() const { return m_firstLength; }    // rows
    int SecondLength() const { return m_secondLength; }  // columns
    // The length of dimension 0 (rows) or 1 (columns).
    int GetLength(int dimension) const {
        assert(dimension == 0 || dimension == 1);
        return dimension == 0 ? m_firstLength : m_secondLength;
    }
    std::size_t Size() const { return m_elements.size(); }

    T& operator()(int i, int j) { return m_elements[Index(i, j)]; }
    const T& operator()(int i, int j) const { return m_elements[Index(i, j)]; }

    // The row-major storage.
    const std::vector<T>& Elements() const { return m_elements; }

    friend bool operator==(const Array2D&, const Array2D&) = default;

private:
    std::size_t Index(int i, int j) const {
        assert(i >= 0 && i < m_firstLength && j >= 0 && j < m_secondLength);
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(m_secondLength) + static_cast<std::size_t>(j);
    }

    int m_firstLength = 0;
    int m_secondLength = 0;
    std::vector<T> m_elements;
};

}  // namespace Quillmark
