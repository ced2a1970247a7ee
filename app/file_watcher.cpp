/*
 * Keeps one stamp per watched file and compares it with a fresh one at each poll. m_stamps runs
 * parallel to m_files, so both are refilled together and share an index.
 */
#include "app/file_watcher.hpp"

namespace gb {

FileWatcher::Stamp FileWatcher::StampOf(const std::filesystem::path& file) {
    std::error_code ec;
    Stamp stamp;
    const auto time = std::filesystem::last_write_time(file, ec);
    // A file whose time cannot be read keeps the default stamp, no time and size 0, so a file that
    // stays missing compares equal from poll to poll.
    if (ec) return stamp;
    stamp.time = time;
    stamp.size = std::filesystem::file_size(file, ec);
    return stamp;
}

void FileWatcher::Watch(std::vector<std::filesystem::path> files) {
    m_files = std::move(files);
    m_stamps.clear();
    for (const auto& f : m_files) m_stamps.push_back(StampOf(f));
}

std::vector<std::filesystem::path> FileWatcher::Changed() {
    std::vector<std::filesystem::path> changed;
    for (size_t i = 0; i < m_files.size(); ++i) {
        Stamp now = StampOf(m_files[i]);
        if (now == m_stamps[i]) continue;
        m_stamps[i] = now;
        changed.push_back(m_files[i]);
    }
    return changed;
}

}  // namespace gb
