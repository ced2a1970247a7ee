#pragma once
// The engine log: three levels, each line stamped with the frame it was written in. The headless
// runner prints lines as they come; tests capture them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "INFO", "WARN", "ERROR"

struct LogLine {
    int64_t frame = 0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    void SetFrame(int64_t frame) { m_frame = frame; }
    int64_t Frame() const { return m_frame; }

    // Every line is also passed to the sink, when one is set.
    void SetSink(Sink sink) { m_sink = std::move(sink); }
    // Captured lines are kept in memory for tests; off by default.
    void SetCapture(bool capture) { m_capture = capture; }
    const std::vector<LogLine>& Captured() const { return m_lines; }
    void ClearCaptured() { m_lines.clear(); }
    // How many captured lines hold `text` exactly (at any level when none is given).
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }

    // The log that static helpers, which reach no scene, write to. The engine points it at its
    // own log; otherwise it is a process log printing to stderr.
    static Log& Current();
    static void SetCurrent(Log* log);

private:
    int64_t m_frame = 0;
    bool m_capture = false;
    Sink m_sink;
    std::vector<LogLine> m_lines;
};

// Points Log::Current() at a log for the lifetime of the scope, then back.
class LogScope {
public:
    explicit LogScope(Log& log);
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

private:
    Log* m_previous;
};

}  // namespace gb
