// gridbrawl in a browser page: the same play session as the desktop window, driven by the
// browser's animation frames instead of a loop of its own.
//
// The settings store lives in /save, a folder kept in the browser's IndexedDB: it is read in from
// there before the game starts, and written back after every change to the store, so that a tab
// closed at any moment keeps the last write. The level, its pictures and the font come packed in
// the page's data (gridbrawl.data) at the paths below.
//
// A few functions are exported for the page and its tests: the frame count, the median frame
// time, the stored ints (the level number, the coins) and whether a save is under way. A page
// opened with "?command" starts no game; it runs gridbrawl command lines instead (gb_run_command),
// such as a replay of a recorded run, with the same code as the desktop's command line.
#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/play_session.hpp"
#include "platform/services/settings_store.hpp"

namespace {

constexpr const char* kLevelFile = "/content/levels/arena.json";
constexpr const char* kSaveDir = "/save";
// A hidden tab gets no animation frames; when it comes back, its first frame would otherwise
// step the game by the whole time away.
constexpr double kLongestFrameSeconds = 0.1;
constexpr size_t kFrameTimeSamples = 120;

struct WebGame {
    std::unique_ptr<gb::PlaySession> session;
    double lastFrameMs = 0;
    int64_t frames = 0;
    std::vector<double> frameTimes;  // milliseconds the game took per frame, a ring of the latest
};

WebGame& Game() {
    static WebGame game;
    return game;
}

void RecordFrameTime(WebGame& game, double milliseconds) {
    if (game.frameTimes.size() < kFrameTimeSamples) game.frameTimes.push_back(milliseconds);
    else game.frameTimes[static_cast<size_t>(game.frames) % kFrameTimeSamples] = milliseconds;
}

void RunFrame() {
    WebGame& game = Game();
    const double now = emscripten_get_now();
    const double dt = std::clamp((now - game.lastFrameMs) / 1000.0, 0.0, kLongestFrameSeconds);
    game.lastFrameMs = now;
    game.session->RunFrame(static_cast<float>(dt));
    RecordFrameTime(game, emscripten_get_now() - now);
    ++game.frames;
    std::cout.flush();
    if (game.frames == 1) EM_ASM(if (Module.onFirstFrame) Module.onFirstFrame(););
}

// Copies /save to IndexedDB. Writes come one at a time from the game; a sync already running
// when the next one starts is followed by another, so the last write always reaches the browser.
void SyncSaveFolder() {
    EM_ASM({
        if (Module.saveSyncing) { Module.saveAgain = true; return; }
        Module.saveSyncing = true;
        const sync = () => FS.syncfs(false, error => {
            if (error) console.error('gridbrawl: saving to the browser failed: ' + error);
            if (Module.saveAgain) { Module.saveAgain = false; sync(); }
            else Module.saveSyncing = false;
        });
        sync();
    });
}

}  // namespace

extern "C" {

// Called once /save holds what IndexedDB kept; `failed` when it could not be read.
EMSCRIPTEN_KEEPALIVE void gb_start(int failed) {
    if (failed) std::cerr << "gridbrawl: the saved game could not be read from the browser; starting afresh\n";
    gb::SettingsStore::SetAfterFileWrite(SyncSaveFolder);
    gb::PlayOptions options;
    options.level = kLevelFile;
    options.dataDir = kSaveDir;
    WebGame& game = Game();
    game.session = std::make_unique<gb::PlaySession>(std::move(options), std::cout, std::cerr);
    if (const int status = game.session->Open(); status != 0) {
        std::cerr << "gridbrawl: the game could not start (status " << status << ")\n";
        game.session.reset();
        EM_ASM(Module.setStatus("The game could not start; the browser's console says why."););
        return;
    }
    game.lastFrameMs = emscripten_get_now();
    emscripten_set_main_loop(RunFrame, 0, false);  // 0: at the browser's animation frames
}

EMSCRIPTEN_KEEPALIVE int gb_frames() { return static_cast<int>(Game().frames); }

EMSCRIPTEN_KEEPALIVE double gb_median_frame_ms() {
    std::vector<double> sorted = Game().frameTimes;
    if (sorted.empty()) return 0;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

// The stored int `key` (for example "CurrentLevel", "Coins"), or `fallback` before the game runs
// or when the key holds none.
EMSCRIPTEN_KEEPALIVE int gb_stored_int(const char* key, int fallback) {
    WebGame& game = Game();
    return game.session ? game.session->CurrentEngine().Store().GetInt(key, fallback) : fallback;
}

// Writes the stored int `key` as the game would (and so to the browser's storage): for tests and
// for trying a later level by hand from the browser's console. The running level has read its
// values already; they take effect at the next load of the page.
EMSCRIPTEN_KEEPALIVE void gb_set_stored_int(const char* key, int value) {
    WebGame& game = Game();
    if (game.session) game.session->CurrentEngine().Store().SetInt(key, value);
}

// Runs the command line `line` (words split at spaces, "sim --replay /run.replay ...") and returns
// its exit status, its output on the console. Only in a page opened with "?command": the game
// keeps process-wide state, so a command cannot run beside it.
EMSCRIPTEN_KEEPALIVE int gb_run_command(const char* line) {
    if (Game().session) {
        std::cerr << "gridbrawl: commands run only in a page opened with ?command, not beside the game\n";
        return 1;
    }
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    const int status = gb::RunCommandLine(words, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    return status;
}

// Whether a copy of /save to the browser's storage is still under way.
EMSCRIPTEN_KEEPALIVE int gb_saving() { return EM_ASM_INT(return Module.saveSyncing ? 1 : 0;); }

}  // extern "C"

int main() {
    // The folder's name is written out here as well: EM_ASM's arguments are numbers.
    static_assert(std::string_view(kSaveDir) == "/save");
    EM_ASM({
        FS.mkdir('/save');
        FS.mount(IDBFS, {}, '/save');
        FS.syncfs(true, error => {
            if (error) console.error('gridbrawl: reading the saved game failed: ' + error);
            if (new URLSearchParams(location.search).has('command')) {
                Module.commandReady = true;
                Module.setStatus('No game here: run commands from the console, ' +
                                 "Module.ccall('gb_run_command', 'number', ['string'], ['sim --help'])");
            }
            else Module.ccall('gb_start', null, ['number'], [error ? 1 : 0]);
        });
    });
    return 0;
}
