/*
 * Runs a level in a window, or plays a fixed number of frames and saves the last as a picture.
 * Open must succeed before Run: it loads the level and script, opens the window, creates the
 * renderer and builds the engine, in that order. RunFrame then takes input, advances the engine,
 * records the time and presents the frame. Every so many frames it looks at the watched files, and
 * a changed level replaces the whole engine while the window and renderer stay. All of it is
 * compiled only when GB_HAS_WINDOW is defined.
 */
#include "app/play_session.hpp"

#if defined(GB_HAS_WINDOW)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "platform/render/renderer.hpp"
#include "platform/services/data_dir.hpp"
#include "platform/window/png_file.hpp"

namespace gb {

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrameSeconds = 1.0f / 60.0f;
// Two seconds of frames at 60 a second.
constexpr size_t kFrameTimeSamples = 120;
constexpr Rgba kErrorColor{1.0f, 0.55f, 0.5f, 1};

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PrintLine(std::ostream& out, const LogLine& line) {
    out << line.frame << ' ' << LogLevelName(line.level) << ' ' << line.text << '\n';
}

}  // namespace

PlaySession::PlaySession(PlayOptions options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options)), m_out(out), m_err(err) {
    m_windowInputOfScreenshotRun.SetScreen(m_options.screenWidth, m_options.screenHeight);
}

PlaySession::~PlaySession() {
    // The engine's scenes hold the renderer; both go while the window's GL context still exists.
    m_engine.reset();
    m_renderer.reset();
}

int PlaySession::Open() {
    // The level and the input script are read before the window opens, so bad data ends with
    // status 2 and no window appears; window and renderer failures below return 1.
    LevelLoadResult level = LoadLevelFile(m_options.level);
    if (!level.level) {
        for (const auto& e : level.errors) m_err << e << "\n";
        return 2;
    }
    if (m_options.input) {
        InputScriptResult script = LoadInputScript(*m_options.input);
        if (!script.errors.empty()) {
            for (const auto& e : script.errors) m_err << e << "\n";
            return 2;
        }
        m_script = InputScriptPlayer(std::move(script.events));
    }
    const Vec2 screen{static_cast<float>(m_options.screenWidth), static_cast<float>(m_options.screenHeight)};
    // Testing the width is enough, as the option parser sets both sides together and each is at
    // least 1. By default a 1080x1920 screen gives a 540x960 window.
    const Vec2 windowSize = m_options.windowWidth > 0
                                ? Vec2(static_cast<float>(m_options.windowWidth), static_cast<float>(m_options.windowHeight))
                                : screen * 0.5f;
    std::string error, fontProblem;
    if (!m_window.Open("gridbrawl", windowSize, error)) {
        m_err << "gridbrawl play: " << error << "; 'gridbrawl sim --level FILE' runs a level without a window\n";
        return 1;
    }
    m_renderer = std::make_shared<GlRenderer>();
    // Comes after the window has opened, because the renderer needs its GL context. A font
    // problem, unlike `error`, doesn't stop the session.
    if (!m_renderer->Create(m_options.screenWidth, m_options.screenHeight, error, fontProblem)) {
        m_err << "gridbrawl play: " << error << "\n";
        return 1;
    }
    if (!fontProblem.empty()) m_err << "gridbrawl play: " << fontProblem << "; labels are not drawn\n";
    // The file list is taken before the level is moved into the engine, which leaves level.level
    // null.
    WatchLevelFiles(*level.level);
    m_engine = MakeEngine(std::move(level.level));
    return 0;
}

std::unique_ptr<Engine> PlaySession::MakeEngine(std::unique_ptr<LevelData> level) {
    // The store's own problems come before the engine exists.
    Log setupLog;
    // Problems with the store go to the error stream; the engine's own log goes to m_out.
    setupLog.SetSink([this](const LogLine& line) { PrintLine(m_err, line); });
    const std::filesystem::path dataDir = ResolveDataDir(m_options.dataDir);
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(dataDir / "settings.db", setupLog);

    EngineOptions engineOptions;
    engineOptions.seed = m_options.seed;
    engineOptions.screenWidth = m_options.screenWidth;
    engineOptions.screenHeight = m_options.screenHeight;
    auto engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(level)), std::move(store), engineOptions);
    engine->GetLog().SetSink([this](const LogLine& line) { PrintLine(m_out, line); });
    // The listener refers to the Engine object itself, not to the local unique_ptr: returning the
    // pointer hands over ownership but leaves the object where it is.
    Engine& e = *engine;
    engine->GetAnalytics().SetListener([this, &e](const Json& event) {
        m_out << e.Frame() << " EVENT " << event.dump() << '\n';
    });
    engine->GetAnalytics().OpenFile(dataDir / "analytics.jsonl", engine->GetLog());
    // The callback holds its own share of the renderer, so resetting m_renderer alone wouldn't
    // destroy it while the callback exists. It is registered before the first scene is loaded.
    engine->AddSceneSetup([renderer = m_renderer](Scene& scene) { RenderSystem::Install(scene, renderer); });
    engine->LoadFirstScene();
    return engine;
}

void PlaySession::WatchLevelFiles(const LevelData& level) {
    if (!m_options.watch) return;
    std::vector<std::filesystem::path> files{m_options.level};
    for (const auto& [name, sprite] : level.sprites) files.push_back(sprite->file);
    m_watcher.Watch(std::move(files));
}

void PlaySession::CheckWatchedFiles() {
    if (!m_options.watch) return;
    const std::vector<std::filesystem::path> changed = m_watcher.Changed();
    if (changed.empty()) return;
    // Done before the level is loaded, so it happens even when the new level is refused.
    for (const auto& file : changed) m_renderer->ForgetPicture(file);
    LevelLoadResult level = LoadLevelFile(m_options.level);
    if (!level.level) {
        // The last good level keeps running; the errors stay up until a reload succeeds.
        m_levelErrors = level.errors;
        m_engine->GetLog().Error("level not reloaded, the last good level keeps running: " + m_options.level.string());
        for (const auto& e : m_levelErrors) m_engine->GetLog().Error(e);
        std::vector<std::string> lines{"Level not reloaded (the last good level keeps running):"};
        lines.insert(lines.end(), m_levelErrors.begin(), m_levelErrors.end());
        m_renderer->SetOverlay(std::move(lines), kErrorColor);
        // The watch list of the last good level stays in force, and it includes the level file.
        return;
    }
    m_levelErrors.clear();
    m_renderer->SetOverlay({}, kErrorColor);
    // The new level may name other pictures, so the list is rebuilt, again before the level is
    // moved away.
    WatchLevelFiles(*level.level);
    // Only one engine at a time holds the store; the old one closes it before the new one opens.
    m_engine.reset();
    m_engine = MakeEngine(std::move(level.level));
    m_engine->GetLog().Info("level reloaded: " + m_options.level.string());
}

bool PlaySession::RunFrame(float dt) {
    const Clock::time_point start = Clock::now();
    const bool screenshotRun = m_options.screenshot.has_value();
    // In a screenshot run the window's events go to a separate input object, so moving the mouse
    // can't change the picture; the engine gets only the script's events. Its input is fetched
    // anew each frame because a reload replaces the engine.
    const WindowEvents events = m_window.PollEvents(screenshotRun ? m_windowInputOfScreenshotRun : m_engine->GetInput());
    if (events.quit) return false;
    if (events.toggleReadout) {
        m_showReadout = !m_showReadout;
        // Turning the readout off clears it at once, while turning it on shows text only at the
        // next refresh below.
        if (!m_showReadout) m_renderer->SetReadout({});
    }
    if (screenshotRun) m_script.ApplyFrame(m_frame, m_engine->GetInput());
    m_engine->RunFrame(dt);
    m_renderer->Finish();
    // Taken after Finish but before Present, so the time spent presenting isn't part of the
    // measurement.
    RecordFrameTime(MillisecondsSince(start));
    if (m_showReadout && m_frame % kWatchEveryFrames == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "frame %.1f ms (median of %zu), %dx%d", MedianFrameTime(), m_frameTimes.size(),
                      m_renderer->Width(), m_renderer->Height());
        m_renderer->SetReadout(text);
    }
    if (!screenshotRun) m_window.Present(*m_renderer);
    ++m_frame;
    // Checked after the count has moved on, so frame 0 doesn't trigger it, and between frames,
    // where the engine can be replaced.
    if (m_frame % kWatchEveryFrames == 0) CheckWatchedFiles();
    return true;
}

void PlaySession::RecordFrameTime(double milliseconds) {
    if (m_frameTimes.size() < kFrameTimeSamples) m_frameTimes.push_back(milliseconds);
    else m_frameTimes[m_nextFrameTime] = milliseconds;
    // The index also advances while the list is filling. The 120th push brings it back to 0, where
    // the oldest sample lies, and from then on each new time overwrites the oldest.
    m_nextFrameTime = (m_nextFrameTime + 1) % kFrameTimeSamples;
}

double PlaySession::MedianFrameTime() const {
    if (m_frameTimes.empty()) return 0;
    // Works on a copy because nth_element reorders its input, and the ring relies on its order.
    // For an even count this takes the upper middle: of 4 samples, the third smallest.
    std::vector<double> sorted(m_frameTimes);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

int PlaySession::WriteScreenshot() {
    std::vector<uint8_t> pixels;
    m_renderer->ReadPixels(pixels);
    if (!WritePng(*m_options.screenshot, pixels, m_renderer->Width(), m_renderer->Height())) {
        m_err << "gridbrawl play: cannot write the screenshot " << m_options.screenshot->string() << "\n";
        return 1;
    }
    char text[160];
    std::snprintf(text, sizeof text, "after %lld frames; median frame time %.2f ms over the last %zu at %dx%d",
                  static_cast<long long>(m_frame), MedianFrameTime(), m_frameTimes.size(), m_renderer->Width(),
                  m_renderer->Height());
    m_out << "gridbrawl play: wrote " << m_options.screenshot->string() << " " << text << "\n";
    return 0;
}

int PlaySession::Run() {
    if (m_options.screenshot) {
        // Each frame gets the same fixed time step, whatever the real speed. Closing the window
        // ends the loop early; the picture is still written, and its message gives the frames
        // actually run.
        for (int64_t i = 0; i < m_options.frames; ++i)
            if (!RunFrame(kFrameSeconds)) break;
        m_out.flush();
        return WriteScreenshot();
    }
    Clock::time_point last = Clock::now();
    // No earlier frame has been measured yet, so the first one gets the nominal step.
    float dt = kFrameSeconds;
    while (true) {
        const Clock::time_point start = Clock::now();
        if (!RunFrame(dt)) break;
        // Vsync paces the frame where the driver honours it; sleeping to the budget covers the
        // drivers that do not.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(kFrameSeconds)));
        const Clock::time_point now = Clock::now();
        // Measured from the end of one pass to the end of the next, so it includes the sleep. A
        // pass of 40 ms is already over the budget, sleeps no more and gives the next frame a step
        // of 0.04.
        dt = std::chrono::duration<float>(now - last).count();
        last = now;
        m_out.flush();
    }
    return 0;
}

}  // namespace gb
#endif
