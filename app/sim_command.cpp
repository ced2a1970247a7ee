#include "app/sim_command.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>

#include "app/autoplay_bot.hpp"
#include "app/lab_roster.hpp"
#include "app/replay_player.hpp"
#include "app/replay_recorder.hpp"
#include "app/sim_options.hpp"
#include "app/state_hash.hpp"
#include "platform/data/regular_file.hpp"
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

// A replay sets the run: its level (unless --level names where it went), seed, clock, screen and
// frame count. The dump frame is checked against the recorded frames.
std::optional<Replay> LoadReplayRun(SimOptions& o, std::ostream& err) {
    ReplayReadResult read = LoadReplayFile(*o.replay);
    if (!read.replay) {
        err << "gridbrawl sim: " << read.error << "\n";
        return std::nullopt;
    }
    const Replay& r = *read.replay;
    if (o.level.empty()) o.level = r.level;
    o.seed = r.seed;
    o.dt = r.dt;
    o.screenWidth = r.screenWidth;
    o.screenHeight = r.screenHeight;
    o.frames = r.frames;
    o.opponent = r.opponent;
    if (o.dump && r.frames == 0) {
        err << "gridbrawl sim: '--dump " << o.dump->string() << "': the recording has no frames to dump after\n";
        return std::nullopt;
    }
    if (o.dump && o.dumpFrame < 0) o.dumpFrame = r.frames - 1;
    if (o.dump && o.dumpFrame >= r.frames) {
        err << "gridbrawl sim: '--dump-frame " << o.dumpFrame << "': the recording has frames 0 to " << r.frames - 1
            << "\n";
        return std::nullopt;
    }
    return std::move(read.replay);
}

uint64_t LevelFileHash(const std::filesystem::path& file) {
    std::string text, problem;
    ReadRegularFile(file, size_t{1} << 30, text, problem);  // it has just loaded, so it reads
    return StateHash::Bytes(text);
}

// The state hashes of a recorded or replayed run: printed once a second of game time and after
// the last frame, written by the recorder, compared by the player.
class RunHashes {
public:
    RunHashes(Engine& engine, float dt, ReplayRecorder* recorder, ReplayPlayer* player)
        : m_engine(engine), m_dt(dt), m_recorder(recorder), m_player(player) {}
    bool On() const { return m_recorder || m_player; }
    void AfterFrame(int64_t frame, std::ostream& out) {
        if (On() && StateHash::EndsSecond(frame, m_dt)) Take(frame, out);
    }
    void AtEnd(int64_t lastFrame, std::ostream& out) {
        if (On() && lastFrame >= 0 && lastFrame != m_lastTaken) Take(lastFrame, out);
    }

private:
    void Take(int64_t frame, std::ostream& out) {
        const uint64_t hash = StateHash::State(m_engine.CurrentScene(), m_engine.Store());
        out << frame << " INFO state hash " << StateHash::Hex(hash) << '\n';
        if (m_recorder) m_recorder->Hash(frame, hash);
        if (m_player) m_player->Check(frame, hash);
        m_lastTaken = frame;
    }

    Engine& m_engine;
    float m_dt;
    ReplayRecorder* m_recorder;
    ReplayPlayer* m_player;
    int64_t m_lastTaken = -1;
};

// Says where a replay first left its recording and how to look at the state there.
int ReportReplay(const SimOptions& o, const ReplayPlayer& player, std::ostream& err) {
    const auto& d = player.FirstDivergence();
    if (!d) return 0;
    err << "gridbrawl sim: the replay differs from the recording from second " << StateHash::Second(d->frame, o.dt)
        << " (frame " << d->frame << ") on: ";
    if (d->recorded) err << "recorded state hash " << StateHash::Hex(*d->recorded) << ", replayed ";
    else err << "the recording has no state hash there, replayed ";
    err << StateHash::Hex(d->replayed) << "\n"
        << "  to see the state there: gridbrawl sim --replay " << o.replay->string() << " --dump STATE.json --dump-frame "
        << d->frame << "\n";
    return 1;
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

    std::optional<Replay> replay;
    if (options.replay && !(replay = LoadReplayRun(options, err))) return 2;
    LevelLoadResult level = LoadLevelFile(options.level);
    if (!level.level) {
        for (const auto& e : level.errors) err << e << "\n";
        return 2;
    }
    if (options.opponent && !ChooseOpponent(*level.level, *options.opponent, err)) return 2;
    const uint64_t levelHash = LevelFileHash(options.level);
    if (replay && replay->levelHash != levelHash)
        err << "gridbrawl sim: the level " << options.level.string() << " has changed since the recording (its hash was "
            << StateHash::Hex(replay->levelHash) << ", is " << StateHash::Hex(levelHash)
            << "); the replay goes on with the level as it is\n";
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
    // A replay's store lives in memory, seeded as the recording's was: the player's own saves
    // neither change the replay nor are changed by it.
    std::unique_ptr<SettingsStore> store =
        replay ? SettingsStore::InMemory() : SettingsStore::Open(dataDir / "settings.db", setupLog);
    if (replay)
        for (const auto& entry : replay->store) store->Set(entry.key, entry.value);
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
    if (!replay) engine.GetAnalytics().OpenFile(dataDir / "analytics.jsonl", engine.GetLog());
    for (const auto& warning : levelWarnings) engine.GetLog().Warning(warning);

    std::optional<ReplayRecorder> recorder;
    if (options.record) {
        Replay run;
        run.level = options.level.string();
        run.levelHash = levelHash;
        run.seed = options.seed;
        run.screenWidth = options.screenWidth;
        run.screenHeight = options.screenHeight;
        run.dt = options.dt;
        run.opponent = options.opponent;
        run.store = engine.Store().List();
        if (std::string why; !recorder.emplace().Open(*options.record, run, why)) {
            err << "gridbrawl sim: --record: " << why << "\n";
            return 1;
        }
        recorder->Watch(engine.GetInput());
    }
    std::optional<ReplayPlayer> player;
    if (replay) player.emplace(*replay);
    RunHashes hashes(engine, options.dt, recorder ? &*recorder : nullptr, player ? &*player : nullptr);

    InputScriptPlayer input(std::move(events));
    std::optional<AutoplayBot> bot;
    if (options.autoplay) bot.emplace(engine, options.seed, options.attempts);
    AttemptProgress progress(err, options.attempts);
    engine.LoadFirstScene();
    bool dumped = false;
    int64_t lastFrame = -1;
    for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (recorder) recorder->BeginFrame(frame);
        if (player) player->ApplyFrame(frame, engine);
        else if (bot) bot->ApplyInput();
        else input.ApplyFrame(frame, engine.GetInput());
        // A reload asked for between frames (by the bot, or by the replay of one) happens at the
        // end of this frame: the recording asks for it here.
        if (recorder && engine.SceneLoadRequested()) recorder->Reload(frame);
        engine.RunFrame(options.dt);
        lastFrame = frame;
        if (options.dump && frame == options.dumpFrame) {
            if (!WriteDump(*options.dump, DumpScene(engine.CurrentScene(), frame), err)) return 1;
            dumped = true;
        }
        hashes.AfterFrame(frame, out);
        if (!bot) continue;
        bot->Step();
        progress.Report(bot->AttemptsFinished());
        if (bot->Done()) break;
    }
    hashes.AtEnd(lastFrame, out);
    if (recorder) {
        if (std::string why; !recorder->Finish(lastFrame + 1, why)) {
            err << "gridbrawl sim: --record: " << why << "\n";
            return 1;
        }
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
    return player ? ReportReplay(options, *player, err) : 0;
}

}  // namespace gb
