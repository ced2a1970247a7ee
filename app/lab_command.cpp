/*
 * Plays a run of fights, replays one of them, or merges the results of shards. A run plans each
 * fight from the seed and its index, starts it as a child process with `sim` arguments, and turns
 * the child's log into a row. A merge takes its rows from the shards' CSVs instead, and both end
 * in WriteResults. Fights are numbered across the whole run, not within a slice, which is what
 * lets shards be told apart and joined.
 */
#include "app/lab_command.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>

#include "app/lab_fight.hpp"
#include "app/lab_options.hpp"
#include "app/lab_roster.hpp"
#include "app/lab_runner.hpp"
#include "app/lab_table.hpp"
#include "app/sim_command.hpp"
#include "platform/data/level_data.hpp"

#ifndef GB_CONTENT_DIR
// With this fallback the parent path is empty, so Plot looks for tools/lab-plot.py under the
// working directory.
#define GB_CONTENT_DIR "content"
#endif

// POSIX leaves this declaration to the program; Plot passes it on so that Python starts with the
// lab's own environment.
extern char** environ;

namespace gb {

namespace {

// The longest fight in game time: past the bot's own limit on an attempt, so that the bot, not
// the frame count, ends a fight that drags on.
constexpr const char* kFightSeconds = "200";

// `ok` tells only whether the file opened: an empty file gives an empty string with `ok` true, one
// that cannot be opened gives an empty string with `ok` false.
std::string ReadFile(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FNV-1a over the level file's bytes: shards of one run played the same level.
std::string HashText(const std::string& bytes) {
    // The product wraps modulo 2^64, as the hash intends. The loop variable is unsigned because a
    // signed char would sign-extend bytes from 0x80 up and change the result. The text is 16 hex
    // digits with leading zeros kept, plus the terminator: 17 chars.
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A line on stderr at most once a second, so that a long run shows it is alive.
class LabProgress {
public:
    LabProgress(std::ostream& err, int64_t total) : m_err(err), m_total(total) {}
    void Report(int64_t finished) {
        // The last fight is reported even within the second, so the final count is shown. m_last
        // starts at m_begin, so a longer run stays silent for its first second.
        if (finished < m_total && SecondsSince(m_last) < 1) return;
        m_last = std::chrono::steady_clock::now();
        const double seconds = SecondsSince(m_begin);
        m_err << "lab: " << finished << " of " << m_total << " fights, " << Fixed(seconds, 0) << " s";
        if (seconds > 0) m_err << ", " << Fixed(static_cast<double>(finished) / seconds, 1) << " fights/s";
        m_err << "\n" << std::flush;
    }
    double Seconds() const { return SecondsSince(m_begin); }

private:
    std::ostream& m_err;
    int64_t m_total;
    std::chrono::steady_clock::time_point m_begin = std::chrono::steady_clock::now();
    // Initialised from m_begin, so it must stay declared after it: members are initialised in
    // order of declaration.
    std::chrono::steady_clock::time_point m_last = m_begin;
};

// A directory of its own under the system's temporary directory, removed at the end: each fight
// gets a fresh settings store in it, so that no fight sees what another saved.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the X's in place, so it needs a writable string, and it creates the
        // directory under the name it chose. On failure m_path stays empty, which RunLab tests
        // before it plays.
        std::string pattern = (std::filesystem::temp_directory_path() / "gridbrawl-lab-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor; what
        // cannot be removed is left behind.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would own the same directory, and the first of the two destroyed would remove it
    // under the other.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The words that play one planned fight, used both for the child processes and for Replay, so that
// a replayed fight gets the same settings as in the run. A single attempt is asked for because
// ReadFightLog reads a log of one.
std::vector<std::string> SimArgs(const LabFightPlan& plan, const std::filesystem::path& level,
                                 const std::filesystem::path& dataDir) {
    std::vector<std::string> args = {"sim",       "--level",      level.string(), "--autoplay", "--attempts", "1",
                                     "--seed",    std::to_string(plan.seed),      "--seconds",  kFightSeconds,
                                     "--data-dir", dataDir.string()};
    // An index of -1 means the roster has none, and the option is left out so that the level
    // decides.
    if (plan.opponent >= 0) args.insert(args.end(), {"--opponent", std::to_string(plan.opponent)});
    // The preset and multiplier as the level's own "play it again" saves them.
    if (plan.preset >= 0)
        args.insert(args.end(), {"--store", "LevelOverride=1", "--store",
                                 "InventoryPresetIndex=" + std::to_string(plan.preset), "--store",
                                 "OverrideBudgetMultiplier=" + Fixed(plan.budgetMultiplier, 6)});
    return args;
}

// Turns a child's result into a row. The time limit is looked at before the exit status, so a
// fight stopped by the lab counts as a timeout and not as an error, whatever status the stopped
// child left.
LabFightRecord RecordOf(const LabFightPlan& plan, const LabRoster& roster, LabChildResult&& child,
                        std::ostream& err) {
    LabFightRecord record;
    record.index = plan.index;
    record.seed = plan.seed;
    // Rows carry names, not indices, so that the CSV can be read without the roster; the record's
    // "-" stands where there is none.
    if (plan.preset >= 0) record.preset = roster.presets[static_cast<size_t>(plan.preset)];
    if (plan.opponent >= 0) record.opponent = roster.opponents[static_cast<size_t>(plan.opponent)];
    if (child.timedOut) {
        record.outcome = "timeout";
        err << "lab: fight " << plan.index << " (seed " << plan.seed << ") stopped at the wall-clock limit\n";
    } else if (child.exitStatus != 0) {
        record.outcome = "error";
        err << "lab: fight " << plan.index << " (seed " << plan.seed << ") failed: "
            << (child.signal ? "killed by signal " + std::to_string(child.signal)
                             : "exit status " + std::to_string(child.exitStatus))
            << (child.errTail.empty() ? "" : ": " + child.errTail) << "\n";
    }
    // Only a child that ended normally has its log read, so timeout and error rows keep zero
    // damage and no build. SimArgs passes no frame time, so the default one converts frames to
    // seconds. The outcome may still become "timeout" here, when the bot itself gave up.
    if (!child.timedOut && child.exitStatus == 0) ReadFightLog(child.out, SimOptions{}.dt, record);
    return record;
}

bool WriteText(const std::filesystem::path& file, const std::string& text, std::ostream& err) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (!out) err << "gridbrawl lab: cannot write " << file.string() << "\n";
    return static_cast<bool>(out);
}

// The plot is drawn from the CSV by tools/lab-plot.py (python3 with matplotlib); without them the
// lab says so and goes on: the CSV and the summary are the results, the plot a view of them.
void Plot(const std::filesystem::path& dir, std::ostream& err) {
    const std::filesystem::path script = std::filesystem::path(GB_CONTENT_DIR).parent_path() / "tools/lab-plot.py";
    if (!std::filesystem::exists(script)) {
        err << "lab: no plot: " << script.string() << " is not there\n";
        return;
    }
    // Debian's interpreter, where python3-matplotlib installs, before any other python3 on the PATH.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::vector<std::string> words = {python, script.string(), (dir / "fights.csv").string(),
                                      (dir / "plot.png").string()};
    // These pointers lead into the strings of `words`, which must stay alive and unchanged until
    // the spawn; the null pointer ends the list, as exec-style calls require.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    // The order matters: if the spawn fails, waitpid is skipped, since with pid still -1 it would
    // wait for any child. WEXITSTATUS has a meaning only once WIFEXITED holds.
    if (posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        err << "lab: no plot: " << script.string() << " failed (it needs python3 and python3-matplotlib)\n";
        return;
    }
    err << "lab: plot in " << (dir / "plot.png").string() << "\n";
}

// fights.csv, run.json and summary.md in `dir`; the summary on `out`.
bool WriteResults(const std::filesystem::path& dir, const LabRunInfo& info, const std::vector<LabFightRecord>& rows,
                  bool plot, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // The error is not looked at here: without the directory, the first WriteText fails and names
    // the file.
    std::filesystem::create_directories(dir, ec);
    std::ostringstream csv;
    WriteLabCsv(csv, rows);
    // The summary is drawn from the rows as the CSV holds them (durations and damage to two
    // decimals), so that a merge of shards, which has only their CSVs, gives the same one.
    std::istringstream written(csv.str());
    std::vector<LabFightRecord> asWritten;
    std::string problem;
    if (!ReadLabCsv(written, asWritten, problem)) {
        err << "gridbrawl lab: the CSV does not read back: " << problem << "\n";
        return false;
    }
    const std::string summary = LabSummary(info, asWritten);
    // Stops at the first file that fails, so the summary reaches `out` only after the three files
    // went through WriteText. Files written before the failure stay.
    if (!WriteText(dir / "fights.csv", csv.str(), err) || !WriteText(dir / "run.json", LabRunInfoJson(info), err) ||
        !WriteText(dir / "summary.md", summary, err))
        return false;
    out << summary << std::flush;
    // A failed plot does not change the result; Plot only reports it on `err`.
    if (plot) Plot(dir, err);
    return true;
}

// One fight of the run, played here with its log on `out`: how a designer looks into a row of the
// CSV (a timeout, a surprising win). The data directory is a fresh one, as in the run.
int Replay(const LabOptions& options, const LabRoster& roster, const std::filesystem::path& level, std::ostream& out,
           std::ostream& err) {
    ScratchDir scratch;
    // The plan depends on the run's seed and index alone, so a fight of any shard can be replayed
    // without knowing the shard. The level's roster must be the same, as it decides preset,
    // opponent and multiplier.
    std::vector<std::string> args = SimArgs(PlanLabFight(options.seed, options.replay, roster), level, scratch.Path());
    err << "lab: fight " << options.replay << " is: gridbrawl";
    for (size_t i = 0; i < args.size(); ++i) {
        // The increment skips the option's value as well as its name.
        if (args[i] == "--data-dir") ++i;  // a scratch directory of this run, of no use to repeat
        else err << ' ' << args[i];
    }
    err << "\n";
    // RunSimCommand takes the words after "sim", which SimArgs puts first for the child's command
    // line.
    args.erase(args.begin());
    return RunSimCommand(args, out, err);
}

// Plays one slice of a run and writes its results. Bad input and an unusable output directory give
// 2 before a fight is started; a failure to make the scratch directory or to write the results
// gives 1.
int RunLab(const LabOptions& options, std::ostream& out, std::ostream& err) {
    LevelLoadResult level = LoadLevelFile(options.level);
    if (!level.level) {
        for (const auto& e : level.errors) err << e << "\n";
        return 2;
    }
    const LabRoster roster = ReadLabRoster(*level.level);
    if (roster.opponents.empty()) {
        err << "gridbrawl lab: " << options.level.string() << " has no EnemyManager with opponents to fight\n";
        return 2;
    }
    // Replay comes before the output directory is made, because it writes no result files.
    if (options.replay >= 0) return Replay(options, roster, std::filesystem::absolute(options.level), out, err);
    bool read = false;
    LabRunInfo info{level.level->sceneName, HashText(ReadFile(options.level, read)), options.seed, options.fights,
                    options.shard, options.shards, roster.presets, roster.opponents};
    // The same "-" that a record carries when the level has no presets, so run info and rows
    // agree. Only the copy in `info` changes; the roster stays empty, so PlanLabFight still picks
    // no preset.
    if (info.presets.empty()) info.presets = {"-"};

    // Before any fight is played: results that cannot be written are not worth playing.
    std::error_code made;
    std::filesystem::create_directories(options.out, made);
    if (made || !std::filesystem::is_directory(options.out)) {
        err << "gridbrawl lab: '--out " << options.out.string() << "': cannot make the output directory"
            << (made ? ": " + made.message() : std::string(": a file of that name is in the way")) << "\n";
        return 2;
    }
    // Multiplying before dividing makes the slices meet without gap or overlap, as one's end is
    // the next one's begin. Ten fights in 4 shards give 0-2, 2-5, 5-7 and 7-10, the end not
    // included. The parser allows at most as many shards as fights, so no slice is empty.
    const int64_t begin = options.fights * options.shard / options.shards;
    const int64_t end = options.fights * (options.shard + 1) / options.shards;
    const auto count = static_cast<size_t>(end - begin);
    // An absolute path names the same file from any working directory.
    const std::filesystem::path levelFile = std::filesystem::absolute(options.level);
    ScratchDir scratch;
    if (scratch.Path().empty()) {
        err << "gridbrawl lab: cannot make a scratch directory under " << std::filesystem::temp_directory_path().string()
            << "\n";
        return 1;
    }
    // Sized up front so that each fight has its own slot: fights may finish in any order, yet the
    // rows stay in index order.
    std::vector<LabFightRecord> rows(count);
    LabProgress progress(err, static_cast<int64_t>(count));
    int64_t finished = 0;
    const LabRunner runner(options.jobs, options.fightTimeout);
    // `k` counts within the slice and begin + k within the run. The plan is worked out again when
    // the fight finishes instead of being stored, which is sound because PlanLabFight gives the
    // same answer for the same arguments.
    auto planOf = [&](size_t k) { return PlanLabFight(options.seed, begin + static_cast<int64_t>(k), roster); };
    auto dirOf = [&](size_t k) { return scratch.Path() / ("fight-" + std::to_string(begin + static_cast<int64_t>(k))); };
    runner.Run(
        count,
        [&](size_t k) {
            std::error_code ec;  // a directory that cannot be made fails the fight, not the lab
            std::filesystem::create_directories(dirOf(k), ec);
            return LabChildJob{SimArgs(planOf(k), levelFile, dirOf(k)), dirOf(k) / "stderr.txt"};
        },
        [&](size_t k, LabChildResult&& child) {
            // Rows, `err` and `finished` are used here without a lock, so this callback must be
            // called for one fight at a time.
            rows[k] = RecordOf(planOf(k), roster, std::move(child), err);
            std::error_code ec;
            // Removed as soon as the row is made, so that a long run does not pile up the
            // directories of finished fights.
            std::filesystem::remove_all(dirOf(k), ec);
            progress.Report(++finished);
        });
    const double seconds = progress.Seconds();
    // The second rate is per job: 600 fights in 60 s with 4 jobs give 10.0 fights/s and 2.50 per
    // job, which shows whether more jobs still pay off.
    err << "lab: " << count << " fights in " << Fixed(seconds, 1) << " s with " << options.jobs << " jobs: "
        << Fixed(static_cast<double>(count) / seconds, 1) << " fights/s, "
        << Fixed(static_cast<double>(count) / seconds / options.jobs, 2) << " per job\n";
    return WriteResults(options.out, info, rows, options.plot, out, err) ? 0 : 1;
}

// Reads one shard's run.json and fights.csv.
bool ReadShard(const std::filesystem::path& dir, LabRunInfo& info, std::vector<LabFightRecord>& rows,
               std::ostream& err) {
    // The first problem found is the one reported: each later step runs its check only while
    // `problem` is empty.
    bool ok = false;
    const std::string json = ReadFile(dir / "run.json", ok);
    std::string problem;
    if (!ok) problem = "no run.json: not the output of 'gridbrawl lab'";
    else if (!ReadLabRunInfo(json, info, problem)) problem = "run.json: " + problem;
    std::ifstream csv(dir / "fights.csv", std::ios::binary);
    if (problem.empty() && !csv) problem = "no fights.csv";
    if (problem.empty() && !ReadLabCsv(csv, rows, problem)) problem = "fights.csv: " + problem;
    if (problem.empty()) return true;
    err << "gridbrawl lab merge: " << dir.string() << ": " << problem << "\n";
    return false;
}

// The shard fields are left out, since slices of one run differ in them. Slices of different
// splits can thus be merged if they do not overlap: of 100 fights, 0/2 with 2/4 and 3/4 covers
// 0-49, 50-74 and 75-99.
bool SameRun(const LabRunInfo& a, const LabRunInfo& b) {
    return a.scene == b.scene && a.levelHash == b.levelHash && a.seed == b.seed && a.fights == b.fights &&
           a.presets == b.presets && a.opponents == b.opponents;
}

int RunMerge(const LabMergeOptions& options, std::ostream& out, std::ostream& err) {
    LabRunInfo run;
    // Keyed by fight index, so the merged rows come out in run order whatever the order of the
    // directories. The directory is kept beside each row to name both sides of a duplicate.
    std::map<int64_t, std::pair<LabFightRecord, std::filesystem::path>> byIndex;
    for (size_t d = 0; d < options.inputs.size(); ++d) {
        const std::filesystem::path& dir = options.inputs[d];
        LabRunInfo info;
        std::vector<LabFightRecord> rows;
        if (!ReadShard(dir, info, rows, err)) return 2;
        // The first directory sets the run that the others are held against.
        if (d == 0) run = info;
        if (!SameRun(run, info)) {
            err << "gridbrawl lab merge: " << dir.string() << " is of another run than " << options.inputs[0].string()
                << " (the level, seed, fight count, presets and opponents must all be the same)\n";
            return 2;
        }
        for (auto& row : rows) {
            // On a duplicate, emplace leaves the map as it was and `at` points to the earlier row,
            // whose directory goes into the message.
            const auto [at, added] = byIndex.emplace(row.index, std::make_pair(row, dir));
            if (!added) {
                err << "gridbrawl lab merge: fight " << row.index << " is in both " << at->second.second.string()
                    << " and " << dir.string() << "; give each shard once\n";
                return 2;
            }
        }
    }
    std::vector<LabFightRecord> rows;
    for (auto& [index, row] : byIndex) rows.push_back(std::move(row.first));
    // The result is labelled as slice 0 of 1, like a run played whole. SameRun ignores both
    // fields, so a merged directory can be an input of a later merge.
    run.shard = 0;
    run.shards = 1;
    if (!WriteResults(options.out, run, rows, options.plot, out, err)) return 1;
    // Counted after the results are written, so an incomplete merge still leaves its files but
    // returns 1. With duplicates refused, the difference is the number missing: 75 rows of a
    // 100-fight run leave 25.
    const int64_t missing = run.fights - static_cast<int64_t>(rows.size());
    if (missing == 0) return 0;
    err << "gridbrawl lab merge: " << missing << " of the run's " << run.fights
        << " fights are in none of the shards given; the summary covers the " << rows.size() << " that are\n";
    return 1;
}

}  // namespace

// "merge" counts only as the first word; anything else goes to the parser of a run. Help goes to
// `out` with status 0, a refused argument to `err` with status 2.
int RunLabCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string problem;
    if (!args.empty() && args.front() == "merge") {
        LabMergeOptions options;
        switch (ParseLabMergeOptions(std::vector<std::string>(args.begin() + 1, args.end()), options, problem)) {
            case ParseOutcome::Help: out << kLabUsage; return 0;
            case ParseOutcome::Error: err << "gridbrawl lab merge: " << problem << "\n"; return 2;
            case ParseOutcome::Ok: return RunMerge(options, out, err);
        }
    }
    LabOptions options;
    switch (ParseLabOptions(args, options, problem)) {
        case ParseOutcome::Help: out << kLabUsage; return 0;
        case ParseOutcome::Error: err << "gridbrawl lab: " << problem << "\n"; return 2;
        case ParseOutcome::Ok: break;
    }
    return RunLab(options, out, err);
}

}  // namespace gb
