/*
 * Passes each game event to a short in-memory history, then to the listener, then to a file of
 * stamped JSON lines. Writing depends on an earlier OpenFile, which also supplies the log for
 * failures. A failed open or write closes the stream, and since Record writes only while it is
 * open, file output stays off until OpenFile is called again, while the other two go on.
 */
#include "platform/services/analytics.hpp"

#include <cassert>
#include <cstdio>
#include <random>

#include "platform/services/log.hpp"

namespace gb {

namespace {

// 64 random bits as 16 hex digits: enough that two sessions never share an id in practice.
std::string NewSessionId() {
    std::random_device device;
    const uint64_t bits = (static_cast<uint64_t>(device()) << 32) ^ device();
    // Sixteen digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// Called only inside an assert, which NDEBUG removes, hence maybe_unused. The first-key test works
// because ordered_json keeps insertion order.
[[maybe_unused]] bool IsFlatEvent(const nlohmann::ordered_json& event) {
    if (!event.is_object() || event.empty() || event.begin().key() != "event") return false;
    for (const auto& item : event.items()) {
        if (item.value().is_structured()) return false;
    }
    return true;
}

}  // namespace

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds towards the past even before 1970, so the time of day below is never negative:
    // 1 ms before the epoch gives 1969-12-31T23:59:59.999Z.
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss clock{ms - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

Analytics::Analytics() : m_clock([] { return std::chrono::system_clock::now(); }), m_sessionId(NewSessionId()) {}

void Analytics::Record(const nlohmann::ordered_json& event) {
    assert(IsFlatEvent(event) && "an analytics event is a flat object whose first key is \"event\"");
    m_events.push_back(event);
    if (m_events.size() > kKeptEvents) m_events.pop_front();
    if (m_listener) m_listener(event);
    if (m_out.is_open()) WriteLine(event);
}

void Analytics::OpenFile(const std::filesystem::path& file, Log& log) {
    m_log = &log;
    m_file = file;
    m_fileFailed = false;
    // Opening a stream that is already open fails, so an earlier file is closed first.
    m_out.close();
    // With an error code, create_directories reports failure instead of throwing; it is tested
    // before is_open so that the directory problem is the one logged.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    m_out.open(file, std::ios::out | std::ios::app | std::ios::binary);
    if (ec) {
        FileFailed("cannot create its directory: " + ec.message());
    } else if (!m_out.is_open()) {
        FileFailed("cannot open it for appending");
    }
}

nlohmann::ordered_json Analytics::StampedLine(const nlohmann::ordered_json& event) const {
    nlohmann::ordered_json line{{"time", FormatUtcTime(m_clock())}, {"session", m_sessionId}};
    // The stamps are what the file promises; an event key of the same name does not replace them.
    for (const auto& item : event.items()) {
        if (!line.contains(item.key())) line[item.key()] = item.value();
    }
    return line;
}

void Analytics::WriteLine(const nlohmann::ordered_json& event) {
    // Text that is not UTF-8 is written with replacement characters rather than thrown about.
    m_out << StampedLine(event).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    // Flushing after each line makes a write error visible to the test below at once, and keeps
    // finished lines out of the buffer if the process dies.
    m_out.flush();
    if (!m_out) FileFailed("cannot write to it");
}

void Analytics::FileFailed(const std::string& why) {
    m_out.close();
    if (m_fileFailed) return;
    m_fileFailed = true;
    if (m_log) {
        m_log->Error("analytics: '" + m_file.string() + "': " + why + "; events of this session are not saved");
    }
}

}  // namespace gb
