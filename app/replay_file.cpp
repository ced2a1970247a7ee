/*
 * Converts a Replay to its text lines and back, with all the checking on the reading side. One
 * ReplayReader does a whole read: format line, header, then body, each filling the same Replay,
 * which is handed out only if all three pass. The order and duplicate checks compare a new line
 * with what that Replay already holds. The writing functions only return text, so the caller must
 * put out the header, the frame lines and the end line in that order. A change to the form of a
 * line has to be made on both sides.
 */
#include "app/replay_file.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/option_parsing.hpp"
#include "app/state_hash.hpp"
#include "platform/data/regular_file.hpp"

namespace gb {

namespace {

// Far above any recorded run (a three-minute fight records a few thousand lines), far below what
// would strain memory.
constexpr size_t kMaxReplayBytes = 64u << 20;
// Bounds frame numbers and the frame count alike, at 2^40 or 1,099,511,627,776; that value itself
// still passes.
constexpr int64_t kMaxFrames = int64_t{1} << 40;
constexpr double kMinFrameTime = 1e-6;

// Nine significant digits bring a finite float back unchanged: 1.0f / 60.0f is written as
// 0.0166666675. Even a long result such as -1.17549435e-38 fits the buffer easily.
std::string Float(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

bool IsPlain(unsigned char c) { return c > ' ' && c <= '~' && c != '%'; }

// Keeps a key one word of its line, since Words splits at spaces; '%' is escaped too, so that
// UnescapeKey can tell an escape from plain text. "a b%" becomes a%20b%25. The loop variable is
// unsigned so that a byte above 0x7F prints as two hex digits and not as a sign-extended int.
std::string EscapeKey(std::string_view key) {
    std::string out;
    for (unsigned char c : key) {
        if (IsPlain(c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses EscapeKey: %20 gives 2 * 16 + 0 = 32, a space. Lower-case hex digits are accepted as
// well. On false, `key` may hold the part decoded so far.
bool UnescapeKey(std::string_view text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            key += text[i];
            continue;
        }
        // Both digits must lie inside the text: for "%4", i is 0 and the size is 2, so it is
        // refused before text[2] is read.
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return !key.empty();
}

// The words are views into the line's text and must not outlive it. Several spaces in a row count
// as one gap, and a blank line gives an empty list, so callers check the size before they index.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <class T>
bool ParseNumber(std::string_view word, T& out) {
    const char* end = word.data() + word.size();
    // The whole word has to be used up: in "12x" from_chars stops at the x, so ptr is not end. A
    // value too large for T is an error rather than wrapping around, and an unsigned T such as the
    // seed's takes no minus sign.
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && !word.empty();
}

// from_chars accepts "inf" and "nan" as floats, so the finite check has to refuse them here.
bool ParseFloat(std::string_view word, float& out) { return ParseNumber(word, out) && std::isfinite(out); }

bool ParseHash(std::string_view word, uint64_t& out) {
    // Sixteen digits of 4 bits fill a uint64_t exactly, so the value cannot overflow, and a hash
    // that lost digits is not taken for a smaller number.
    if (word.size() != 16) return false;
    for (char c : word)
        if (HexDigit(c) < 0) return false;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out, 16);
    return ec == std::errc() && ptr == word.data() + word.size();
}

// Reads the file line by line; the first problem ends the reading, since every later line would
// be read against a wrong picture of the run.
class ReplayReader {
public:
    ReplayReader(std::string_view text, std::string label) : m_text(text), m_label(std::move(label)) {}
    ReplayReadResult Read();

private:
    bool NextLine();
    bool Fail(const std::string& what);
    bool ReadFormat();
    bool ReadHeader();
    bool ReadOpponentLine(const std::vector<std::string_view>& words);
    bool ReadStoreLine(const std::vector<std::string_view>& words);
    bool ReadBody();
    bool ReadFrameLine(const std::vector<std::string_view>& words);
    // The header line `name <value>`: the value is the rest of the line.
    bool Expect(std::string_view name, std::string_view& value);

    std::string_view m_text;
    std::string m_label;
    size_t m_pos = 0;
    size_t m_lineNumber = 0;
    std::string_view m_line;
    Replay m_replay;
    std::string m_error;
};

bool ReplayReader::NextLine() {
    if (m_pos >= m_text.size()) return false;
    // On a last line without a newline, find gives npos and min turns it into the end of the text.
    // m_pos then lands one past the end, which the test above also takes as finished.
    const size_t end = std::min(m_text.find('\n', m_pos), m_text.size());
    m_line = m_text.substr(m_pos, end - m_pos);
    // Drops the '\r' of a CRLF line end, which would otherwise stick to the last word or keep
    // "begin" from matching.
    if (!m_line.empty() && m_line.back() == '\r') m_line.remove_suffix(1);
    m_pos = end + 1;
    ++m_lineNumber;
    return true;
}

// Returns false so that a caller can report and stop in one statement. The number is that of the
// last line read, so a file that ends too early is reported at its last line, an empty one at 0.
bool ReplayReader::Fail(const std::string& what) {
    m_error = m_label + ":" + std::to_string(m_lineNumber) + ": " + what;
    return false;
}

bool ReplayReader::ReadFormat() {
    const std::string expected = std::string(kReplayFormat) + " " + std::to_string(kReplayVersion);
    if (!NextLine()) return Fail("empty file; not a gridbrawl replay");
    const auto words = Words(m_line);
    if (words.size() != 2 || words[0] != kReplayFormat)
        return Fail("not a gridbrawl replay (the first line should read \"" + expected + "\")");
    int version = 0;
    if (!ParseNumber(words[1], version) || version != kReplayVersion)
        return Fail("replay format version \"" + std::string(words[1]) + "\"; this gridbrawl reads version " +
                    std::to_string(kReplayVersion));
    return true;
}

bool ReplayReader::Expect(std::string_view name, std::string_view& value) {
    if (!NextLine()) return Fail("the file ends in its header, before \"" + std::string(name) + "\"; cut short?");
    // The size test comes before the index into m_line and also refuses an empty value. The space
    // must follow the name directly, so "level-fnv1a ..." is not taken for "level".
    if (m_line.substr(0, name.size()) != name || m_line.size() <= name.size() + 1 || m_line[name.size()] != ' ')
        return Fail("expected \"" + std::string(name) + " ...\" here");
    value = m_line.substr(name.size() + 1);
    return true;
}

bool ReplayReader::ReadHeader() {
    std::string_view v;
    if (!Expect("level", v)) return false;
    m_replay.level = std::string(v);
    // Only '\r' needs a search, since a '\n' would have ended the line.
    if (m_replay.level.find('\r') != std::string::npos) return Fail("the level path has a line break in it");
    if (!Expect("level-fnv1a", v)) return false;
    if (!ParseHash(v, m_replay.levelHash)) return Fail("the level hash \"" + std::string(v) + "\" is not 16 hex digits");
    if (!Expect("seed", v)) return false;
    if (!ParseNumber(v, m_replay.seed)) return Fail("the seed \"" + std::string(v) + "\" is not a whole number 0 or more");
    if (!Expect("screen", v)) return false;
    if (!ParseScreenSize(std::string(v), m_replay.screenWidth, m_replay.screenHeight))
        return Fail("the screen \"" + std::string(v) + "\" is not WIDTHxHEIGHT (1 to 16384 pixels each)");
    if (!Expect("dt", v)) return false;
    // The float nearest to 1e-6 lies just below the double 1e-6, so the limit is cast to float
    // first; compared as a double, a file that says 0.000001 would be refused.
    if (!ParseFloat(v, m_replay.dt) || !(m_replay.dt >= static_cast<float>(kMinFrameTime)) || m_replay.dt > 1)
        return Fail("the frame time \"" + std::string(v) + "\" is not 0.000001 to 1 second");
    // The lines above are required and in fixed order; from here optional lines run up to one that
    // is exactly "begin". Blank or unknown lines fall to ReadStoreLine, which refuses them.
    while (true) {
        if (!NextLine()) return Fail("the file ends in its header, before \"begin\"; cut short?");
        if (m_line == "begin") return true;
        const auto words = Words(m_line);
        if (!words.empty() && words[0] == "opponent") {
            if (!ReadOpponentLine(words)) return false;
            continue;
        }
        if (!ReadStoreLine(words)) return false;
    }
}

bool ReplayReader::ReadOpponentLine(const std::vector<std::string_view>& words) {
    int index = -1;
    if (words.size() != 2 || !ParseNumber(words[1], index) || index < 0)
        return Fail("expected \"opponent <index 0 or more>\" here");
    if (m_replay.opponent) return Fail("the opponent comes twice");
    if (!m_replay.store.empty()) return Fail("the opponent line belongs before the store lines");
    m_replay.opponent = index;
    return true;
}

bool ReplayReader::ReadStoreLine(const std::vector<std::string_view>& words) {
    if (words.size() != 4 || words[0] != "store")
        return Fail("expected \"store <key> <int|float> <value>\" or \"begin\" here");
    SettingsEntry entry;
    if (!UnescapeKey(words[1], entry.key)) return Fail("the store key \"" + std::string(words[1]) + "\" is not a key");
    if (words[2] == "int") {
        int value = 0;
        if (!ParseNumber(words[3], value)) return Fail("the value \"" + std::string(words[3]) + "\" is not an int");
        entry.value = value;
    } else if (words[2] == "float") {
        float value = 0;
        if (!ParseFloat(words[3], value)) return Fail("the value \"" + std::string(words[3]) + "\" is not a float");
        entry.value = value;
    } else {
        return Fail("the kind \"" + std::string(words[2]) + "\" is neither int nor float");
    }
    // Compares the decoded keys, so "a" and "%61" count as the same key.
    for (const auto& e : m_replay.store)
        if (e.key == entry.key) return Fail("the store key \"" + entry.key + "\" comes twice");
    m_replay.store.push_back(std::move(entry));
    return true;
}

bool ReplayReader::ReadBody() {
    while (NextLine()) {
        const auto words = Words(m_line);
        if (words.size() == 2 && words[0] == "end") {
            if (!ParseNumber(words[1], m_replay.frames) || m_replay.frames < 0 || m_replay.frames > kMaxFrames)
                return Fail("the frame count \"" + std::string(words[1]) + "\" is not a number of frames");
            // Both lists are in frame order, so their last entries speak for the rest. Frames
            // count from 0: with "end 10" the last hash can be at frame 9, while an event at frame
            // 10 still passes.
            const bool eventsInRun = m_replay.events.empty() || m_replay.events.back().frame <= m_replay.frames;
            const bool hashesInRun = m_replay.hashes.empty() || m_replay.hashes.back().frame < m_replay.frames;
            if (!eventsInRun || !hashesInRun) return Fail("lines above come after the run's last frame");
            while (NextLine())
                if (!Words(m_line).empty()) return Fail("text after \"end\"");
            return true;
        }
        if (!ReadFrameLine(words)) return false;
    }
    return Fail("the file ends without \"end <frames>\"; cut short?");
}

bool ReplayReader::ReadFrameLine(const std::vector<std::string_view>& words) {
    int64_t frame = 0;
    if (words.size() < 2 || !ParseNumber(words[0], frame) || frame < 0 || frame > kMaxFrames)
        return Fail("expected \"<frame> <down|move|up|reload|hash> ...\" or \"end <frames>\" here");
    const bool isHash = words[1] == "hash";
    // Hashes and events are ordered separately. Hashes must strictly rise, so the start is -1 to
    // let frame 0 in; events may share a frame. After frame 5, a second hash at 5 is refused, but
    // a second event at 5 is kept behind the first.
    const int64_t last = isHash ? (m_replay.hashes.empty() ? -1 : m_replay.hashes.back().frame)
                                : (m_replay.events.empty() ? 0 : m_replay.events.back().frame);
    if (isHash ? frame <= last : frame < last) return Fail("frame " + std::to_string(frame) + " is out of order");
    if (isHash) {
        ReplayHash h{frame, 0};
        if (words.size() != 3 || !ParseHash(words[2], h.hash)) return Fail("expected \"<frame> hash <16 hex digits>\"");
        m_replay.hashes.push_back(h);
        return true;
    }
    ReplayEvent e;
    e.frame = frame;
    if (words[1] == "reload") {
        if (words.size() != 2) return Fail("expected \"<frame> reload\"");
        e.kind = ReplayEvent::Kind::Reload;
        m_replay.events.push_back(e);
        return true;
    }
    if (words[1] == "down") e.kind = ReplayEvent::Kind::Down;
    else if (words[1] == "move") e.kind = ReplayEvent::Kind::Move;
    else if (words[1] == "up") e.kind = ReplayEvent::Kind::Up;
    else return Fail("unknown event \"" + std::string(words[1]) + "\" (expected down, move, up, reload or hash)");
    if (words.size() != 4 || !ParseFloat(words[2], e.at.x) || !ParseFloat(words[3], e.at.y))
        return Fail("expected \"<frame> " + std::string(words[1]) + " <x> <y>\" with two numbers");
    m_replay.events.push_back(e);
    return true;
}

// The && chain stops at the first failure, so its message is the one returned and a half-filled
// replay is not. Success moves m_replay out, so a reader serves one call.
ReplayReadResult ReplayReader::Read() {
    ReplayReadResult result;
    if (ReadFormat() && ReadHeader() && ReadBody()) result.replay = std::move(m_replay);
    else result.error = m_error;
    return result;
}

// These words must stay the ones ReadFrameLine accepts; it would refuse the "?" of a value outside
// the enum.
const char* KindWord(ReplayEvent::Kind kind) {
    switch (kind) {
        case ReplayEvent::Kind::Down: return "down";
        case ReplayEvent::Kind::Move: return "move";
        case ReplayEvent::Kind::Up: return "up";
        case ReplayEvent::Kind::Reload: return "reload";
    }
    return "?";
}

}  // namespace

ReplayReadResult ParseReplay(std::string_view text, const std::string& label) {
    return ReplayReader(text, label).Read();
}

ReplayReadResult LoadReplayFile(const std::filesystem::path& file) {
    std::string text, problem;
    if (ReadRegularFile(file, kMaxReplayBytes, text, problem) != FileRead::Ok) {
        ReplayReadResult r;
        r.error = file.string() + ": " + problem;
        return r;
    }
    // The reader's views into `text` are needed only during this call, as the Replay keeps its own
    // strings.
    return ParseReplay(text, file.string());
}

// The order is the one ReadHeader demands. Events, hashes and the frame count of `r` are left out,
// and a level path with a line break must be refused by the caller beforehand.
std::string ReplayHeaderLines(const Replay& r) {
    std::string text = std::string(kReplayFormat) + " " + std::to_string(kReplayVersion) + "\n";
    text += "level " + r.level + "\n";
    text += "level-fnv1a " + StateHash::Hex(r.levelHash) + "\n";
    text += "seed " + std::to_string(r.seed) + "\n";
    text += "screen " + std::to_string(r.screenWidth) + "x" + std::to_string(r.screenHeight) + "\n";
    text += "dt " + Float(r.dt) + "\n";
    if (r.opponent) text += "opponent " + std::to_string(*r.opponent) + "\n";
    for (const SettingsEntry& e : r.store) {
        // The kind has to be written because Float turns 1.0f into "1", the same text as the int
        // 1.
        const int* i = std::get_if<int>(&e.value);
        text += "store " + EscapeKey(e.key) + " " + StoreKindName(e.value) + " " +
                (i ? std::to_string(*i) : Float(std::get<float>(e.value))) + "\n";
    }
    return text + "begin\n";
}

std::string ReplayEventLine(const ReplayEvent& e) {
    std::string line = std::to_string(e.frame) + " " + KindWord(e.kind);
    // ReadFrameLine takes a reload only as exactly two words, so no position may follow it.
    if (e.kind != ReplayEvent::Kind::Reload) line += " " + Float(e.at.x) + " " + Float(e.at.y);
    return line + "\n";
}

std::string ReplayHashLine(const ReplayHash& h) {
    return std::to_string(h.frame) + " hash " + StateHash::Hex(h.hash) + "\n";
}

std::string ReplayEndLine(int64_t frames) { return "end " + std::to_string(frames) + "\n"; }

}  // namespace gb
