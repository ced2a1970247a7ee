/*
 * Reads scripted pointer events from text and feeds them into the input frame by frame. Loading
 * checks the file and its size, then hands the whole text to the parser, which collects good
 * events and error messages side by side, so one bad line does not discard the rest. The parser
 * sorts events by frame, and the player relies on that order as it moves a single index forward.
 */
#include "platform/services/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/services/input.hpp"

namespace gb {

namespace {
constexpr size_t kMaxScriptBytes = 16u << 20;
constexpr int64_t kMaxFrame = int64_t{1} << 40;

// The words are views into the caller's text and must not outlive it. Counting '\r' as a blank
// lets files with CRLF line ends parse the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool ParseNumber(std::string_view word, float& out) {
    // from_chars for float is in g++ 12's library; it takes no leading '+'.
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // from_chars accepts "inf" and "nan", so finiteness is tested separately; the end test refuses
    // "12px".
    return ec == std::errc() && ptr == end && std::isfinite(out);
}
}  // namespace

InputScriptResult ParseInputScript(std::string_view text, const std::string& label) {
    InputScriptResult result;
    size_t lineNumber = 0;
    size_t pos = 0;
    // The <= lets empty text, or the empty piece after a final newline, pass through once as a
    // blank line.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // The comment is cut before the words are counted, so "5 down 10 20 # tap" still has four.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto words = Words(line);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        // Messages stop at 100 to bound the list for a file that is not a script; later lines are
        // still parsed.
        auto fail = [&](const std::string& what) {
            if (result.errors.size() < 100)
                result.errors.push_back(label + ":" + std::to_string(lineNumber) + ": " + what);
        };
        if (words.size() != 4) {
            fail("expected \"<frame> <down|move|up> <x> <y>\", got " + std::to_string(words.size()) + " words");
            continue;
        }
        InputEvent e;
        auto [ptr, ec] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), e.frame);
        if (ec != std::errc() || ptr != words[0].data() + words[0].size() || e.frame < 0 || e.frame > kMaxFrame) {
            fail("the frame \"" + std::string(words[0]) + "\" is not a frame number (0 or more)");
            continue;
        }
        if (words[1] == "down") e.kind = InputEvent::Kind::Down;
        else if (words[1] == "move") e.kind = InputEvent::Kind::Move;
        else if (words[1] == "up") e.kind = InputEvent::Kind::Up;
        else {
            fail("unknown event \"" + std::string(words[1]) + "\" (expected down, move or up)");
            continue;
        }
        if (!ParseNumber(words[2], e.position.x) || !ParseNumber(words[3], e.position.y)) {
            fail("the position \"" + std::string(words[2]) + " " + std::string(words[3]) + "\" is not two numbers");
            continue;
        }
        result.events.push_back(e);
        if (end == text.size()) break;
    }
    // The sort must be stable: a down and an up on the same frame have to keep their written
    // order, or the release would come before its press.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return result;
}

InputScriptResult LoadInputScript(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    // On some systems a directory opens like a file, so it is tested for explicitly.
    if (!in || std::filesystem::is_directory(file, ec)) {
        InputScriptResult r;
        r.errors.push_back(file.string() + ": cannot read the input script");
        return r;
    }
    // Read in pieces and stop past the limit: a device or a pipe named here may never end.
    std::string text;
    char buf[65536];
    // The last, short read fails but still delivers bytes, which gcount catches: 70000 bytes
    // arrive as 65536 and then 4464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) {
            InputScriptResult r;
            r.errors.push_back(file.string() + ": larger than 16 MiB; not an input script");
            return r;
        }
    }
    return ParseInputScript(text, file.string());
}

void InputScriptPlayer::ApplyFrame(int64_t frame, Input& input) {
    // Using <= means events of skipped frames are applied late, not lost: with events at frames 3
    // and 5, a first call for frame 5 applies both, in order. The index never goes back, so each
    // event plays once.
    while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
        const InputEvent& e = m_events[m_next++];
        switch (e.kind) {
            case InputEvent::Kind::Down: input.Press(e.position); break;
            case InputEvent::Kind::Move: input.Move(e.position); break;
            case InputEvent::Kind::Up: input.Release(e.position); break;
        }
    }
}

}  // namespace gb
