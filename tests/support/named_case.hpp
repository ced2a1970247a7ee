#pragma once
// Table cases that name themselves. A case struct derives from NamedCase and gives its name
// first:
//
//     struct RoundCase : gb::testing::NamedCase {
//         float value;
//         int expected;
//     };
//     INSTANTIATE_TEST_SUITE_P(Cases, RoundToInt, ::testing::Values(RoundCase{"HalfToEven", 2.5f, 2}),
//                              gb::testing::CaseName);
//
// CaseName makes the name the test's name, and GoogleTest finds PrintTo through the base (by
// argument-dependent lookup), so a failure reads "where GetParam() = HalfToEven" instead of a
// dump of the struct's bytes, which holds pointers and changes from run to run.
#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace gb::testing {

struct NamedCase {
    const char* name;  // letters, digits and '_' only: it becomes part of the test's name
};

template <std::derived_from<NamedCase> Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over a table of NamedCase structs.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace gb::testing
