/*
 * Delivers log lines to a sink, to a captured list, or to both, and keeps track of the current
 * log. Without a chosen log, Current falls back to one for the whole process that prints to
 * stderr. The current pointer does not own its log, so a log must stay alive while it is current.
 */
#include "platform/services/log.hpp"

#include <cstdio>

namespace gb {

namespace {
Log* g_current = nullptr;

Log& ProcessLog() {
    static Log log = [] {
        Log l;
        l.SetSink([](const LogLine& line) {
            std::fprintf(stderr, "%s %.*s\n", LogLevelName(line.level), static_cast<int>(line.text.size()),
                         line.text.data());
        });
        return l;
    }();
    return log;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARN";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

void Log::Write(LogLevel level, std::string_view text) {
    if (!m_sink && !m_capture) return;  // nobody reads it: no copy of the text
    LogLine line{m_frame, level, std::string(text)};
    // The sink goes first because capturing moves the line away.
    if (m_sink) m_sink(line);
    if (m_capture) m_lines.push_back(std::move(line));
}

int Log::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : m_lines) n += l.text == text;
    return n;
}

int Log::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (const auto& l : m_lines) n += l.level == level && l.text == text;
    return n;
}

Log& Log::Current() { return g_current ? *g_current : ProcessLog(); }
void Log::SetCurrent(Log* log) { g_current = log; }

// The previous log is saved before it is replaced, so nested scopes restore correctly when they
// end in reverse order.
LogScope::LogScope(Log& log) : m_previous(g_current) { g_current = &log; }
LogScope::~LogScope() { g_current = m_previous; }

}  // namespace gb
