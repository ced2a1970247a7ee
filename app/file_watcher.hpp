#pragma once
// FileWatcher: notices that files changed on disk by their modification time and size, polled
// (a designer's save is seen within one poll; no platform notification API is needed). A file
// that vanishes or appears counts as changed.
#include <filesystem>
#include <optional>
#include <vector>

namespace gb {

class FileWatcher {
public:
    // Starts watching these files as they are now.
    void Watch(std::vector<std::filesystem::path> files);
    // The files that changed since Watch or the last call that returned them.
    std::vector<std::filesystem::path> Changed();

private:
    struct Stamp {
        std::optional<std::filesystem::file_time_type> time;  // none while the file is missing
        std::uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static Stamp StampOf(const std::filesystem::path& file);

    std::vector<std::filesystem::path> m_files;
    std::vector<Stamp> m_stamps;
};

}  // namespace gb
