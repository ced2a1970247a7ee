// The after-write hook: the browser build copies its files to lasting storage there, so it must
// run after every change that reached the database file, and only then.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>

#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

struct HookCase : gb::testing::NamedCase {
    std::function<void(SettingsStore&)> change;
};

class SettingsStoreWriteHook : public ::testing::TestWithParam<HookCase> {
protected:
    void SetUp() override {
        SettingsStore::SetAfterFileWrite([this] { ++calls; });
    }
    void TearDown() override { SettingsStore::SetAfterFileWrite({}); }

    gb::testing::TempDir dir;
    Log log;
    int calls = 0;
};

TEST_P(SettingsStoreWriteHook, RunsOnceAfterEachChangeToTheFile) {
    const auto file = dir.Path() / "settings.db";
    {
        auto store = SettingsStore::Open(file, log);
        store->SetInt("Coins", 3);
        calls = 0;
        GetParam().change(*store);
        EXPECT_EQ(calls, 1);
    }
    // What the hook would copy is in the file: a fresh open reads the change, and writes nothing.
    auto reopened = SettingsStore::Open(file, log);
    EXPECT_EQ(calls, 1);
    auto expected = SettingsStore::InMemory();
    expected->SetInt("Coins", 3);
    GetParam().change(*expected);
    EXPECT_EQ(reopened->List(), expected->List());
}

INSTANTIATE_TEST_SUITE_P(Changes, SettingsStoreWriteHook,
                         ::testing::Values(HookCase{{"SetInt"}, [](SettingsStore& s) { s.SetInt("CurrentLevel", 4); }},
                                           HookCase{{"SetFloat"}, [](SettingsStore& s) { s.SetFloat("Volume", 0.5f); }},
                                           HookCase{{"Overwrite"}, [](SettingsStore& s) { s.SetInt("Coins", 9); }},
                                           HookCase{{"DeleteKey"}, [](SettingsStore& s) { s.DeleteKey("Coins"); }},
                                           HookCase{{"DeleteAll"}, [](SettingsStore& s) { s.DeleteAll(); }}),
                         gb::testing::CaseName);

TEST(SettingsStoreWriteHookElsewhere, StoresInMemoryAndRefusedWritesCallNothing) {
    int calls = 0;
    SettingsStore::SetAfterFileWrite([&calls] { ++calls; });
    auto memory = SettingsStore::InMemory();
    memory->SetInt("Coins", 1);
    memory->DeleteKey("Coins");
    memory->DeleteAll();
    EXPECT_EQ(calls, 0) << "a store in memory has no file to copy";

    // A write the file refuses (another connection holds it locked) is kept in memory, not copied;
    // the next write that goes through takes both to the file and calls the hook once.
    gb::testing::TempDir dir;
    Log log;
    log.SetCapture(true);
    const auto file = dir.Path() / "settings.db";
    auto store = SettingsStore::Open(file, log, std::chrono::milliseconds(10));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("Coins", 5);
    EXPECT_EQ(calls, 0);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->SetInt("CurrentLevel", 2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(store->Persistent());
    SettingsStore::SetAfterFileWrite({});
}

}  // namespace
}  // namespace gb
