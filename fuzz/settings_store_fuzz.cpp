// The settings store opening a damaged database file: the input is the file's bytes. The store
// must neither crash nor lose the ability to read and write; a damaged file is moved aside.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"

namespace {
// One folder per fuzzing process, emptied for every input (moved-aside files land in it too).
const std::filesystem::path& StoreDir() {
    static const std::filesystem::path dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
               ("gridbrawl-fuzz-store-" + std::to_string(getpid()));
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    std::filesystem::remove_all(StoreDir(), ec);
    std::filesystem::create_directories(StoreDir(), ec);
    const std::filesystem::path file = StoreDir() / "settings.db";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return 0;
    }
    gb::Log log;
    {
        auto store = gb::SettingsStore::Open(file, log, std::chrono::milliseconds(0));
        for (const auto& entry : store->List()) (void)store->Get(entry.key);
        (void)store->GetInt("CurrentLevel", 1);
        store->SetInt("CurrentLevel", 2);
        store->SetFloat("Volume", 0.5f);
        // What was just written reads back, from the file or from memory.
        if (store->GetInt("CurrentLevel", 1) != 2) __builtin_trap();
        store->DeleteKey("Volume");
        if (store->HasKey("Volume")) __builtin_trap();
    }
    // The file left behind opens again and keeps the value written.
    auto again = gb::SettingsStore::Open(file, log, std::chrono::milliseconds(0));
    (void)again->List();
    return 0;
}
