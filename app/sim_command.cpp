#include "app/sim_command.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>

#include "app/autoplay_bot.hpp"
#include "app/lab_roster.hpp"
#include "app/sim_options.hpp"
#include "platform/data/scene_dump.hpp"
#include "platform/engine/engine.hpp"
#include "platform/services/data_dir.hpp"
#include "platform/services/input_script.hpp"

namespace gb {

namespace {

void PrintLine(std::ostream& out, const LogLine& line) {
    out << line.frame << ' ' << LogLevelName(line.level) << ' ' << line.text << '\n';
}

bool WriteDump(const std::filesystem::path& file, const Json& dump, std::ostream& err) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (f) f << dump.dump(1, '\t') << '\n';
    if (!f) {
        err << "gridbrawl sim: cannot write the dump to " << file.string() << "\n";
        return false;
    }
    return true;
}

// A progress line on stderr for autoplay runs of several attempts, at most once a second and at
// the end, so that a long run shows it is alive while stdout keeps only the deterministic log.
class AttemptProgress {
public:
    AttemptProgress(std::ostream& err, int attempts) : m_err(err), m_attempts(attempts) {}
    void Report(int finished) {
        if (m_attempts < 2 || finished == m_shown) return;
        const auto now = std::chrono::steady_clock::now();
        if (finished < m_attempts && now - m_last < std::chrono::seconds(1)) return;
        m_last = now;
        m_shown = finished;
        const auto seconds = std::chrono::duration<double>(now - m_begin).count();
        m_err << "autoplay: " << finished << " of " << m_attempts << " attempts played, "
              << std::lround(seconds) << " s\n" << std::flush;
    }

private:
    std::ostream& m_err;
    int m_attempts;
    int m_shown = 0;
    std::chrono::steady_clock::time_point m_begin = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_last = m_begin;
};

// --opponent N: the index must be one of the level's opponents; the level's EnemyManager then
// spawns that one on every creation of the scene.
bool ChooseOpponent(LevelData& level, int index, std::ostream& err) {
    const LabRoster roster = ReadLabRoster(level);
    const int count = static_cast<int>(roster.opponents.size());
    if (!roster.hasEnemyManager || count == 0) {
        err << "gridbrawl sim: '--opponent " << index << "': " << level.file.string()
            << " has no EnemyManager with opponents to choose from\n";
        return false;
    }
    if (index >= count) {
        err << "gridbrawl sim: '--opponent " << index << "': " << level.file.string() << " lists " << count
            << (count == 1 ? " opponent" : " opponents") << "; give an index from 0 to " << count - 1 << "\n";
        return false;
    }
    return ForceOpponent(level, index);
}

}  // namespace

int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SimOptions options;
    std::string problem;
    switch (ParseSimOptions(args, options, problem)) {
        case ParseOutcome::Help: out << kSimUsage; return 0;
        case ParseOutcome::Error: err << "gridbrawl sim: " << problem << "\n"; return 2;
        case ParseOutcome::Ok: break;
    }

    LevelLoadResult level = LoadLevelFile(options.level);
    if (!level.level) {
        for (const auto& e : level.errors) err << e << "\n";
        return 2;
    }
    if (options.opponent && !ChooseOpponent(*level.level, *options.opponent, err)) return 2;
    std::vector<InputEvent> events;
    if (options.input) {
        InputScriptResult script = LoadInputScript(*options.input);
        if (!script.errors.empty()) {
            for (const auto& e : script.errors) err << e << "\n";
            return 2;
        }
        events = std::move(script.events);
    }

    // The store's own problems are logged before the engine exists: print them as frame 0 lines.
    Log setupLog;
    setupLog.SetSink([&](const LogLine& line) { PrintLine(err, line); });
    const std::filesystem::path dataDir = ResolveDataDir(options.dataDir);
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(dataDir / "settings.db", setupLog);
    for (const auto& assignment : options.storeAssignments) {
        std::string error;
        if (!ApplyStoreAssignment(*store, assignment, error)) {
            err << "gridbrawl sim: --store " << assignment << ": " << error << "\n";
            return 2;
        }
    }

    EngineOptions engineOptions;
    engineOptions.seed = options.seed;
    engineOptions.screenWidth = options.screenWidth;
    engineOptions.screenHeight = options.screenHeight;
    const std::vector<std::string> levelWarnings = std::move(level.warnings);
    Engine engine(std::shared_ptr<const LevelData>(std::move(level.level)), std::move(store), engineOptions);
    engine.GetLog().SetSink([&](const LogLine& line) {
        if (!options.quiet || line.level == LogLevel::Error) PrintLine(out, line);
    });
    // From here on the store's problems are the run's, stamped with the frame they happen in.
    engine.Store().SetLog(engine.GetLog());
    engine.GetAnalytics().SetListener([&](const Json& event) {
        out << engine.Frame() << " EVENT " << event.dump() << '\n';
    });
    engine.GetAnalytics().OpenFile(dataDir / "analytics.jsonl", engine.GetLog());
    for (const auto& warning : levelWarnings) engine.GetLog().Warning(warning);

    InputScriptPlayer input(std::move(events));
    std::optional<AutoplayBot> bot;
    if (options.autoplay) bot.emplace(engine, options.seed, options.attempts);
    AttemptProgress progress(err, options.attempts);
    engine.LoadFirstScene();
    bool dumped = false;
    int64_t lastFrame = -1;
    for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (bot) bot->ApplyInput();
        else input.ApplyFrame(frame, engine.GetInput());
        engine.RunFrame(options.dt);
        lastFrame = frame;
        if (options.dump && frame == options.dumpFrame) {
            if (!WriteDump(*options.dump, DumpScene(engine.CurrentScene(), frame), err)) return 1;
            dumped = true;
        }
        if (!bot) continue;
        bot->Step();
        progress.Report(bot->AttemptsFinished());
        if (bot->Done()) break;
    }
    // Without a frame count the dump is taken after the run's last frame.
    if (options.dump && options.dumpFrame < 0 && lastFrame >= 0) {
        if (!WriteDump(*options.dump, DumpScene(engine.CurrentScene(), lastFrame), err)) return 1;
        dumped = true;
    }
    out.flush();
    if (options.dump && !dumped) {
        err << "gridbrawl sim: the run ended before --dump-frame " << options.dumpFrame << "\n";
        return 1;
    }
    return 0;
}

}  // namespace gb
