/*
 * Checks how the data directory is chosen and how settings values travel between text and store.
 * The directory tests set both environment variables around one call, so the result depends on the
 * case and not on the machine. The value tests pin the link between parsing and formatting: the
 * way a number is written decides whether it is an int or a float, and formatted text must parse
 * back to the same kind. The assignment tests then run key=value texts against a fresh in-memory
 * store and look at what ended up in it.
 */
#include "platform/services/data_dir.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <optional>
#include "tests/support/named_case.hpp"

namespace gb {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts the old value back after it.
class EnvironmentOverride {
public:
    // The old value is copied into a string before setenv or unsetenv runs, because the pointer
    // from getenv may stop being valid once the environment changes. The name is kept as a bare
    // pointer, so it must outlive this object; the tests pass string literals. A null value clears
    // the variable, while an empty string sets it to empty, and the two are separate cases below.
    EnvironmentOverride(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentOverride() {
        // An empty optional means the variable did not exist before, so it is removed again.
        // Restoring it as an empty string would leave a different environment behind.
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    // A copy would restore the variable a second time, possibly after a later override had changed
    // it.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct DataDirCase : gb::testing::NamedCase {
    std::optional<fs::path> flag;
    const char* xdg;
    const char* home;
    fs::path expected;
};

class ResolveDataDirTest : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(ResolveDataDirTest, TakesTheFirstSourceThatIsSet) {
    const DataDirCase& c = GetParam();
    // Both overrides must be alive while ResolveDataDir runs, so they are named locals and not
    // temporaries.
    EnvironmentOverride xdg("XDG_DATA_HOME", c.xdg);
    EnvironmentOverride home("HOME", c.home);
    EXPECT_EQ(ResolveDataDir(c.flag), c.expected);
}

// The order is flag, then XDG_DATA_HOME, then HOME, then a fixed relative name. The flag is taken
// as given, so "my/dir" stays relative and gets no "gridbrawl" below it. An XDG value that is
// empty or relative, such as "rel", falls through to HOME and gives
// /home/u/.local/share/gridbrawl.
INSTANTIATE_TEST_SUITE_P(
    Sources, ResolveDataDirTest,
    ::testing::Values(DataDirCase{"Flag", fs::path("my/dir"), "/xdg", "/home/u", "my/dir"},
                      DataDirCase{"Xdg", std::nullopt, "/xdg", "/home/u", "/xdg/gridbrawl"},
                      DataDirCase{"Home", std::nullopt, nullptr, "/home/u", "/home/u/.local/share/gridbrawl"},
                      DataDirCase{"EmptyXdgIsUnset", std::nullopt, "", "/home/u", "/home/u/.local/share/gridbrawl"},
                      DataDirCase{"RelativeXdgIsIgnored", std::nullopt, "rel", "/home/u",
                                  "/home/u/.local/share/gridbrawl"},
                      DataDirCase{"Nothing", std::nullopt, nullptr, nullptr, "gridbrawl-data"}),
    gb::testing::CaseName);

struct ValueCase {
    const char* text;
    StoreValue expected;
};

// A point or an exponent makes a float even for a whole number: "7.0" and "1e3" are floats, "007"
// is the int 7. Both ends of the int range must still read as ints.
TEST(ParseStoreValue, ReadsIntsAndFloatsByTheirForm) {
    const ValueCase cases[] = {
        {"30", 30},           {"-2", -2},           {"+5", 5},          {"0", 0},
        {"007", 7},           {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"0.65", 0.65f},      {"7.0", 7.0f},        {"-0.5", -0.5f},    {".5", 0.5f},
        {"1e3", 1000.0f},     {"2.5E-1", 0.25f},    {"3.4e38", 3.4e38f},
    };
    for (const ValueCase& c : cases) {
        StoreValue value;
        std::string error;
        ASSERT_TRUE(ParseStoreValue(c.text, value, error)) << c.text << ": " << error;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

// An integer that does not fit is refused, not turned into a float: "2147483648" is one past
// INT_MAX. "4e38" lies above the largest float, about 3.4e38, and "1e-50" is too small for even
// the smallest subnormal.
TEST(ParseStoreValue, RefusesJunkOverflowAndNonNumbers) {
    const char* cases[] = {"",    "abc",   "12abc", " 1",   "1 ",  "1,5",        "0x10", "1.5.2", "1e",
                           "e5",  "--1",   "+-1",   "-",    ".",   "2147483648", "-2147483649",
                           "4e38", "1e-50", "nan",  "inf",  "-inf", "NaN",       "infinity"};
    for (const char* text : cases) {
        StoreValue value = 99;
        std::string error;
        EXPECT_FALSE(ParseStoreValue(text, value, error)) << text;
        EXPECT_NE(error.find("'" + std::string(text) + "'"), std::string::npos) << error;
        EXPECT_EQ(value, StoreValue(99)) << "a refused text leaves the value alone";
    }
}

TEST(FormatStoreValue, ReadsBackToTheSameValueAndKind) {
    // 1e-40f is subnormal, 16777217.0f rounds to 16777216 because a float holds 24 significant
    // bits, and 1e20f is a whole number far beyond int that must still come back as a float.
    const StoreValue values[] = {0, -7, INT_MIN, INT_MAX, 0.65f, 0.1f, 3.0f, -0.0f, 1e-40f, FLT_MAX, FLT_MIN,
                                 16777217.0f, 1e20f};
    for (const StoreValue& value : values) {
        const std::string text = FormatStoreValue(value);
        StoreValue back;
        std::string error;
        ASSERT_TRUE(ParseStoreValue(text, back, error)) << text << ": " << error;
        EXPECT_EQ(back.index(), value.index()) << text;
        EXPECT_EQ(back, value) << text;
    }
    EXPECT_EQ(FormatStoreValue(0.65f), "0.65");
    // Without the ".0" the text would read back as the int 3 and the kind would be lost.
    EXPECT_EQ(FormatStoreValue(3.0f), "3.0");
    EXPECT_EQ(FormatStoreValue(30), "30");
}

TEST(ApplyStoreAssignment, WritesKeyEqualsValue) {
    auto store = SettingsStore::InMemory();
    std::string error;
    EXPECT_TRUE(ApplyStoreAssignment(*store, "CurrentLevel=7", error)) << error;
    EXPECT_TRUE(ApplyStoreAssignment(*store, "OverrideBudgetMultiplier=0.65", error)) << error;
    EXPECT_TRUE(ApplyStoreAssignment(*store, "Offset=-3", error)) << error;
    EXPECT_EQ(store->GetInt("CurrentLevel"), 7);
    EXPECT_EQ(store->GetFloat("OverrideBudgetMultiplier"), 0.65f);
    EXPECT_EQ(store->GetInt("Offset"), -3);
}

TEST(ApplyStoreAssignment, RefusesWhatIsNotKeyEqualsValueAndWritesNothing) {
    for (const char* text : {"Coins", "=5", "Coins=", "Coins=lots", "Coins=1=2", ""}) {
        // A new store for each text means that a non-empty list can be blamed on that text alone.
        auto store = SettingsStore::InMemory();
        std::string error;
        EXPECT_FALSE(ApplyStoreAssignment(*store, text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(store->List().empty()) << text;
    }
}

}  // namespace
}  // namespace gb
