// The kept recordings under tests/replays: each soak finding (a crash, a sanitizer report, a
// replay that did not match) is kept there as the recording that showed it, and this test
// replays every one and asks for the recorded state hashes, line for line, with no complaint.
// A change meant to alter behaviour re-records them with tools/record-golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/replay_file.hpp"
#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = GB_SOURCE_DIR;

// Paths as strings: a path parameter would be printed by GoogleTest as a range of paths.
std::vector<std::string> KeptReplays() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kSource / "tests" / "replays", ec))
        if (entry.path().extension() == ".replay") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class KeptReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptReplay, PlaysAsRecorded) {
    const fs::path file = GetParam();
    const ReplayReadResult read = LoadReplayFile(file);
    ASSERT_TRUE(read.replay) << read.error;
    // Recordings name their level from the root of the tree, as the soak runs there.
    const fs::path level = fs::path(read.replay->level).is_absolute() ? fs::path(read.replay->level)
                                                                       : kSource / read.replay->level;
    TempDir dir;
    const auto errFile = (dir / "err.txt").string();
    const CommandResult r = RunGridbrawl({"sim", "--replay", file.string(), "--level", level.string(), "--quiet"}, errFile);
    const std::string err = ReadBytes(errFile);
    EXPECT_EQ(r.status, 0) << err << "(if the change is meant to alter this run, re-record with tools/record-golden)";
    EXPECT_EQ(err, "");
    size_t hashLines = 0;
    for (const auto& line : SplitLines(r.out)) hashLines += line.find(" INFO state hash ") != std::string::npos;
    EXPECT_EQ(hashLines, read.replay->hashes.size());
}

std::string FileCaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = fs::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptReplay, ::testing::ValuesIn(KeptReplays()), FileCaseName);

}  // namespace
}  // namespace gb::testing
