#pragma once
// ReplayRecorder: writes a replay file (app/replay_file.hpp) while a run goes: the header when the
// run starts, each pointer event as it enters the engine, each reload the autoplay asks for, each
// state hash, and the frame count at the end. Lines go out as they come, so a run that dies
// leaves a file that reads as cut short rather than as a whole run.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/replay_file.hpp"

namespace gb {

class Input;

class ReplayRecorder {
public:
    // Creates the file and writes the header (`run`'s fields up to the store). False, with
    // `problem` saying why, when the file cannot be written.
    bool Open(const std::filesystem::path& file, const Replay& run, std::string& problem);
    // From now on every pointer event fed to `input` is recorded, at the frame last begun.
    void Watch(Input& input);

    void BeginFrame(int64_t frame) { m_frame = frame; }
    void Reload(int64_t frame) { Write(ReplayEventLine({frame, ReplayEvent::Kind::Reload, {0, 0}})); }
    void Hash(int64_t frame, uint64_t hash) { Write(ReplayHashLine({frame, hash})); }
    // Writes the frame count and closes the file. False, with `problem`, when any write failed.
    bool Finish(int64_t frames, std::string& problem);

private:
    void Write(const std::string& line) { m_out << line; }

    std::filesystem::path m_file;
    std::ofstream m_out;
    int64_t m_frame = 0;
};

}  // namespace gb
