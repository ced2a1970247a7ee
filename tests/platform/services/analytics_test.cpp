/*
 * Checks that an event passed to Analytics::Record reaches memory, the listener and, once OpenFile
 * has been called, a file with one JSON object per line. Memory and listener get the event as
 * passed, while the file's copy also carries a time and a session id. Tests that compare times set
 * the clock before they record. AnalyticsFile supplies a temporary directory and a captured log,
 * and AnalyticsUnwritable reuses it for targets that cannot be written. The last test covers the
 * time format on its own.
 */
#include "platform/services/analytics.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <deque>

#include "platform/services/log.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::chrono;
using testing::TempDir;

// The ordered JSON type keeps keys as written, which is what lets a test compare the exact dumped
// text.
const json kStarted{{"event", "game_started"}, {"level", "7"}};
const json kFinished{{"event", "game_finished"}, {"completed", true}, {"score", 0}, {"level", "8"}};

// Gives an empty list when the file cannot be opened. The tests call it while the Analytics object
// is still alive, so a line has to be in the file by the time Record returns.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

system_clock::time_point At(sys_days day, milliseconds sinceMidnight) { return day + sinceMidnight; }

TEST(Analytics, KeepsEventsInOrderAndTellsTheListener) {
    Analytics analytics;
    std::vector<json> heard;
    analytics.SetListener([&heard](const json& event) { heard.push_back(event); });

    analytics.Record(kStarted);
    analytics.Record(kFinished);

    EXPECT_EQ(analytics.Events(), (std::deque<json>{kStarted, kFinished}));
    EXPECT_EQ(heard, std::vector<json>(analytics.Events().begin(), analytics.Events().end()))
        << "the listener gets the event as passed, without stamps";
    // Key order survives, and values such as 0 are written rather than dropped.
    EXPECT_EQ(analytics.Events()[1].dump(), R"({"event":"game_finished","completed":true,"score":0,"level":"8"})");
}

// Found by the soak's endurance run: a process playing fight after fight grew by every event it
// had ever recorded. Memory keeps the latest; the listener and the file still get every one.
TEST(Analytics, MemoryKeepsOnlyTheLatestEvents) {
    Analytics analytics;
    size_t heard = 0;
    analytics.SetListener([&heard](const json&) { ++heard; });
    // Fills the memory ten times over; the extra 3 keep the total from being a multiple of the
    // limit. Levels are numbered from 0, so the oldest one kept is played - kKeptEvents and the
    // newest is played - 1.
    const size_t played = Analytics::kKeptEvents * 10 + 3;
    for (size_t i = 0; i < played; ++i) analytics.Record(json{{"event", "game_started"}, {"level", std::to_string(i)}});
    EXPECT_EQ(heard, played);
    ASSERT_EQ(analytics.Events().size(), Analytics::kKeptEvents);
    EXPECT_EQ(analytics.Events().front()["level"], std::to_string(played - Analytics::kKeptEvents));
    EXPECT_EQ(analytics.Events().back()["level"], std::to_string(played - 1));
}

// Shared by the tests that write a file. The members are in this order because file is built from
// dir.
class AnalyticsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path the file would be relative to the working directory, so the test
        // stops here.
        ASSERT_FALSE(dir.Path().empty());
        log.SetCapture(true);
    }
    TempDir dir;
    // The "data" directory does not exist at first; a test that does not create it relies on
    // Analytics to do so.
    fs::path file = dir / "data" / "analytics.jsonl";
    Log log;
};

TEST_F(AnalyticsFile, AppendsOneStampedLinePerEvent) {
    fs::create_directories(file.parent_path());
    // Puts a line there before OpenFile, to show that earlier content survives.
    testing::WriteBytes(file, "{\"earlier\":true}\n");
    Analytics analytics;
    auto now = At(sys_days{2026y / December / 23}, hours(10) + milliseconds(123));
    // The clock reads the variable by reference, so adding 95 seconds below moves the second stamp
    // from 10:00:00.123 to 10:01:35.123.
    analytics.SetClock([&now] { return now; });
    analytics.OpenFile(file, log);

    analytics.Record(kStarted);
    now += seconds(95);
    analytics.Record(kFinished);

    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "{\"earlier\":true}") << "the file is appended to, not replaced";
    const json first = json::parse(lines[1]);
    const json second = json::parse(lines[2]);
    // Read back from the first line, then checked for its form of 16 lower-case hex digits and
    // against SessionId(), before it is used to build the expected lines.
    const std::string session = first["session"];
    const auto isLowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    EXPECT_TRUE(session.size() == 16 && std::all_of(session.begin(), session.end(), isLowerHex)) << session;
    EXPECT_EQ(session, analytics.SessionId());
    EXPECT_EQ(first, (json{{"time", "2026-12-23T10:00:00.123Z"}, {"session", session}, {"event", "game_started"},
                           {"level", "7"}}));
    EXPECT_EQ(second, (json{{"time", "2026-12-23T10:01:35.123Z"}, {"session", session}, {"event", "game_finished"},
                            {"completed", true}, {"score", 0}, {"level", "8"}}));
    EXPECT_TRUE(log.Captured().empty());
}

// Both objects have the same file open at once, and neither may overwrite the other's line.
TEST_F(AnalyticsFile, EachAnalyticsObjectIsItsOwnSession) {
    Analytics first;
    Analytics second;
    first.OpenFile(file, log);
    second.OpenFile(file, log);
    first.Record(kStarted);
    second.Record(kStarted);
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(json::parse(lines[0])["session"], json::parse(lines[1])["session"]);
}

// The event brings its own "time" key. The stamp wins in the file, while the copy in memory keeps
// "yesterday"; other keys such as "extra" pass through.
TEST_F(AnalyticsFile, AnEventKeyCannotReplaceTheStamps) {
    Analytics analytics;
    analytics.SetClock([] { return At(sys_days{2026y / January / 2}, milliseconds(0)); });
    analytics.OpenFile(file, log);
    analytics.Record(json{{"event", "odd"}, {"time", "yesterday"}, {"extra", 1}});
    const json line = json::parse(Lines(file).at(0));
    EXPECT_EQ(line["time"], "2026-01-02T00:00:00.000Z");
    EXPECT_EQ(line["extra"], 1);
    EXPECT_EQ(analytics.Events()[0]["time"], "yesterday");
}

// make prepares the obstacle inside the test's directory and returns the path to open. It is a
// plain function pointer, so the lambdas below cannot capture anything.
struct UnwritableCase : gb::testing::NamedCase {
    fs::path (*make)(const fs::path& dir);
};

class AnalyticsUnwritable : public AnalyticsFile, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(AnalyticsUnwritable, LogsOnceAndEventsStillReachMemoryAndTheListener) {
    const fs::path target = GetParam().make(dir.Path());
    Analytics analytics;
    int heard = 0;
    analytics.SetListener([&heard](const json&) { ++heard; });
    analytics.OpenFile(target, log);

    analytics.Record(kStarted);
    analytics.Record(kFinished);

    // Two events are recorded but one error is logged, so a target that stays unwritable does not
    // fill the log. The message has to name the path.
    ASSERT_EQ(log.Captured().size(), 1u);
    EXPECT_EQ(log.Captured()[0].level, LogLevel::Error);
    EXPECT_NE(log.Captured()[0].text.find(target.string()), std::string::npos) << log.Captured()[0].text;
    EXPECT_EQ(analytics.Events().size(), 2u);
    EXPECT_EQ(heard, 2);
}

// The three targets fail at different points: the path itself is a directory, its parent is a
// regular file so no directory can be made there, and Linux's /dev/full opens normally but refuses
// the data written to it.
INSTANTIATE_TEST_SUITE_P(
    Targets, AnalyticsUnwritable,
    ::testing::Values(UnwritableCase{"PathIsADirectory",
                                     [](const fs::path& dir) {
                                         fs::create_directories(dir / "analytics.jsonl");
                                         return dir / "analytics.jsonl";
                                     }},
                      UnwritableCase{"DirectoryIsAFile",
                                     [](const fs::path& dir) {
                                         testing::WriteBytes(dir / "data", "not a directory");
                                         return dir / "data" / "analytics.jsonl";
                                     }},
                      UnwritableCase{"DeviceIsFull", [](const fs::path&) { return fs::path("/dev/full"); }}),
    gb::testing::CaseName);

struct TimeCase {
    system_clock::time_point time;
    const char* text;
};

// Covers the epoch itself, the last millisecond of a leap day, and the rounding. An extra 999
// microseconds after .123 are cut off, not rounded up to .124. One millisecond before the epoch
// must give 23:59:59.999 of the day before, which needs rounding down rather than towards zero.
TEST(FormatUtcTime, WritesIso8601WithMilliseconds) {
    const TimeCase cases[] = {
        {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
        {At(sys_days{2024y / February / 29}, hours(23) + minutes(59) + seconds(59) + milliseconds(999)),
         "2024-02-29T23:59:59.999Z"},
        {At(sys_days{2026y / December / 23}, hours(10) + milliseconds(123)) + microseconds(999),
         "2026-12-23T10:00:00.123Z"},
        {system_clock::time_point{} - milliseconds(1), "1969-12-31T23:59:59.999Z"},
    };
    for (const TimeCase& c : cases) EXPECT_EQ(FormatUtcTime(c.time), c.text);
}

}  // namespace
}  // namespace gb
