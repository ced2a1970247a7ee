// `gridbrawl check` on a level file: reading the file, loading it, printing errors and warnings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/check_command.hpp"

namespace {
// One file per fuzzing process, rewritten for every input.
const std::string& LevelPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/gridbrawl-fuzz-check-" + std::to_string(getpid()) + ".json";
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream file(LevelPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) return 0;
    }
    std::ostringstream out, err;
    const int status = gb::RunCheckCommand({LevelPath()}, out, err);
    // 0 with "ok" and only warnings, or 2 with at least one error line.
    if (status != 0 && status != 2) __builtin_trap();
    if (status == 2 && err.str().empty()) __builtin_trap();
    return 0;
}
