#pragma once
// What a test reads from a captured log: how many errors it holds and what the last one says.
#include <algorithm>
#include <string_view>

#include "platform/services/log.hpp"

namespace gb::testing {

inline int CountErrors(const Log& log) {
    const auto& lines = log.Captured();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
}

// True when the last captured line is an error whose text holds `text`.
inline bool LastErrorMentions(const Log& log, std::string_view text) {
    const auto& lines = log.Captured();
    return !lines.empty() && lines.back().level == LogLevel::Error && lines.back().text.find(text) != std::string::npos;
}

}  // namespace gb::testing
