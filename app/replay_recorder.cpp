/*
 * Streams a run into a replay file through one ofstream. Open must come first, since it writes the
 * header; the frame lines follow as they happen, and Finish ends the file. Write does not check
 * for errors.
 */
#include "app/replay_recorder.hpp"

#include "platform/services/input.hpp"

namespace gb {

namespace {

ReplayEvent::Kind KindOf(PointerAction action) {
    switch (action) {
        case PointerAction::Down: return ReplayEvent::Kind::Down;
        case PointerAction::Move: return ReplayEvent::Kind::Move;
        case PointerAction::Up: return ReplayEvent::Kind::Up;
    }
    return ReplayEvent::Kind::Move;
}

}  // namespace

bool ReplayRecorder::Open(const std::filesystem::path& file, const Replay& run, std::string& problem) {
    // The level path is one line of the file: a path with a line break in it would not read back.
    if (run.level.find_first_of("\r\n") != std::string::npos) {
        problem = "the level path has a line break in it; a recording cannot name it";
        return false;
    }
    m_file = file;
    m_out.open(file, std::ios::binary | std::ios::trunc);
    m_out << ReplayHeaderLines(run);
    if (!m_out) {
        problem = "cannot write the recording to " + file.string();
        return false;
    }
    return true;
}

void ReplayRecorder::Watch(Input& input) {
    // The observer keeps `this`, so the recorder must stay in place while `input` can call it.
    // m_frame is read at each event, so BeginFrame has to precede the frame's input.
    input.SetObserver([this](PointerAction action, Vec2 at) { Write(ReplayEventLine({m_frame, KindOf(action), at})); });
}

bool ReplayRecorder::Finish(int64_t frames, std::string& problem) {
    Write(ReplayEndLine(frames));
    m_out.close();
    // A failed write leaves the stream failed, so one test covers them all; it follows close,
    // which flushes the last lines.
    if (m_out.fail()) {
        problem = "cannot write the recording to " + m_file.string();
        return false;
    }
    return true;
}

}  // namespace gb
