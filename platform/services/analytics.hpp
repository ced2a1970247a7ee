#pragma once
// Analytics: the game reports that a game started and that one finished. The latest events are
// kept in memory (tests read them), every event is handed to a listener when one is set (the
// headless runner prints it) and appended to a file of JSON lines when one is opened, stamped
// with the time and a session id. Memory holds only the latest kKeptEvents: a session that plays
// for hours would otherwise grow by every game it plays.
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gb {

class Log;

class Analytics {
public:
    using Listener = std::function<void(const nlohmann::ordered_json& event)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr size_t kKeptEvents = 64;

    // Draws a new session id; the clock is the system clock until another is set.
    Analytics();

    // `event` is a flat object whose first key is "event", e.g.
    // {"event":"game_finished","completed":true,"score":0,"level":"8"}.
    void Record(const nlohmann::ordered_json& event);

    // Appends every later event to `file` as one line, creating the file and its directories when
    // missing. When the file cannot be written, one error goes to `log` (which must outlive this
    // object) and events still reach memory and the listener.
    void OpenFile(const std::filesystem::path& file, Log& log);

    void SetListener(Listener listener) { m_listener = std::move(listener); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The latest events, oldest first: at most kKeptEvents.
    const std::deque<nlohmann::ordered_json>& Events() const { return m_events; }
    const std::string& SessionId() const { return m_sessionId; }

    // The line written for `event`: "time" and "session" first, then the event's own keys.
    nlohmann::ordered_json StampedLine(const nlohmann::ordered_json& event) const;

private:
    void WriteLine(const nlohmann::ordered_json& event);
    void FileFailed(const std::string& why);

    // Configured.
    Listener m_listener;
    Clock m_clock;
    // Runtime.
    std::string m_sessionId;
    std::deque<nlohmann::ordered_json> m_events;
    std::filesystem::path m_file;
    std::ofstream m_out;
    Log* m_log = nullptr;
    bool m_fileFailed = false;
};

// `time` as ISO 8601 in UTC with milliseconds: 2026-12-23T10:00:00.123Z.
std::string FormatUtcTime(std::chrono::system_clock::time_point time);

}  // namespace gb
