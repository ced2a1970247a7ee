#pragma once
// PlaySession: `gridbrawl play` in a window. It owns the window, the renderer and the engine of
// the level being played, runs frames (real time from the window, or the fixed frame time and
// input script of a screenshot run), and with --watch reloads the level when its file or one of
// its pictures changes. A reload builds a fresh engine on the same settings store; a level that
// no longer loads leaves the last good one running, with its errors on screen and in the log.
#if defined(GB_HAS_WINDOW)
#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/file_watcher.hpp"
#include "app/play_options.hpp"
#include "platform/engine/engine.hpp"
#include "platform/services/input_script.hpp"
#include "platform/window/game_window.hpp"
#include "platform/window/gl_renderer.hpp"

namespace gb {

class PlaySession {
public:
    static constexpr int kWatchEveryFrames = 15;  // a quarter second at 60 frames a second

    PlaySession(PlayOptions options, std::ostream& out, std::ostream& err);
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;
    ~PlaySession();

    // Opens the window and the renderer, then loads the level and the input script. Returns 0
    // when ready; otherwise the exit status (1 no window, 2 bad level or script), the reason
    // printed.
    int Open();
    // The whole run the options ask for; returns the exit status.
    int Run();

    // One frame of `dt` seconds, drawn into the renderer's picture; false once the player quits.
    // A screenshot run feeds the input script, otherwise the window's pointer feeds the game.
    bool RunFrame(float dt);
    // Looks at the watched files now (the frame loop does it every kWatchEveryFrames frames).
    void CheckWatchedFiles();

    Engine& CurrentEngine() { return *m_engine; }
    GlRenderer& Renderer() { return *m_renderer; }
    GameWindow& Window() { return m_window; }
    // The errors of the last reload that failed; empty once a reload succeeds.
    const std::vector<std::string>& LevelErrors() const { return m_levelErrors; }

private:
    std::unique_ptr<Engine> MakeEngine(std::unique_ptr<LevelData> level);
    void WatchLevelFiles(const LevelData& level);
    void RecordFrameTime(double milliseconds);
    double MedianFrameTime() const;
    int WriteScreenshot();

    PlayOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    GameWindow m_window;
    std::shared_ptr<GlRenderer> m_renderer;
    std::unique_ptr<Engine> m_engine;
    InputScriptPlayer m_script{{}};
    Input m_windowInputOfScreenshotRun;  // a screenshot run's window pointer goes nowhere
    FileWatcher m_watcher;
    std::vector<std::string> m_levelErrors;
    int64_t m_frame = 0;  // frames of this session, across reloads
    bool m_showReadout = false;
    std::vector<double> m_frameTimes;  // milliseconds, a ring of the latest
    size_t m_nextFrameTime = 0;
};

}  // namespace gb
#endif
