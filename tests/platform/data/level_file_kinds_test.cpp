// Only regular files are read as levels and sprites: a FIFO (which blocks its reader until a
// writer comes) or a device is refused at once with what it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>

#include "app/check_command.hpp"
#include "platform/data/level_data.hpp"
#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

using testing::JoinErrors;

// Runs `load` and fails instead of hanging when it blocks: after the wait, a writer opens the
// FIFO so that a blocked open returns and the test can end.
LevelLoadResult LoadWithin(const std::filesystem::path& fifo, const std::function<LevelLoadResult()>& load) {
    auto pending = std::async(std::launch::async, load);
    if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "reading " << fifo << " blocked";
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return pending.get();
}

class LevelFileKinds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }
    testing::TempDir dir;
    std::filesystem::path fifo = dir / "level.json";
};

TEST_F(LevelFileKinds, AFifoLevelIsRefusedAtOnce) {
    const auto result = LoadWithin(fifo, [&] { return LoadLevelFile(fifo); });
    EXPECT_FALSE(result.level);
    EXPECT_EQ(result.errors, std::vector<std::string>{fifo.string() +
                                                      ": is a FIFO (named pipe), not a regular file; a level is a JSON file"});
}

TEST_F(LevelFileKinds, CheckOfAFifoEndsWithTheError) {
    std::ostringstream out, err;
    int status = -1;
    LoadWithin(fifo, [&] {
        status = RunCheckCommand({fifo.string()}, out, err);
        return LevelLoadResult{};
    });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.str(), fifo.string() + ": is a FIFO (named pipe), not a regular file; a level is a JSON file\n");
}

TEST_F(LevelFileKinds, AFifoOrDeviceAsASpriteIsRefusedAtOnce) {
    const std::filesystem::path level = dir / "sprites.json";
    testing::WriteBytes(level, testing::LevelText("", R"("sprites": {"pipe": "level.json", "zero": "/dev/zero"},)"));
    const auto result = LoadWithin(fifo, [&] { return LoadLevelFile(level); });
    EXPECT_FALSE(result.level);
    const std::vector<std::string> expected = {
        level.string() + ": $.sprites.pipe: cannot read the sprite file " + fifo.string() +
            ": it is a FIFO (named pipe), not a regular file",
        level.string() + ": $.sprites.zero: cannot read the sprite file /dev/zero: it is a device, not a regular file"};
    EXPECT_EQ(result.errors, expected) << JoinErrors(result);
}

}  // namespace
}  // namespace gb
