#include "platform/data/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace gb {

namespace {

// Closes the descriptor when the read ends, whichever way.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a regular file";
    if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// Opens without blocking (a FIFO's open waits for a writer otherwise) and checks what was opened
// as well, so that a file swapped between the look and the open is caught too.
FileRead OpenRegular(const std::filesystem::path& file, int& fd, std::string& problem, off_t* size = nullptr) {
    // Looked at before it is opened: opening some devices does something by itself.
    struct stat before {};
    if (::stat(file.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        problem = KindOf(before.st_mode);
        return FileRead::NotRegular;
    }
    fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        problem = error == ENOENT ? "does not exist" : std::string("cannot be opened: ") + std::strerror(error);
        return error == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        return FileRead::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = KindOf(info.st_mode);
        return FileRead::NotRegular;
    }
    if (size) *size = info.st_size;
    return FileRead::Ok;
}

}  // namespace

FileRead ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& text, std::string& problem) {
    int raw = -1;
    off_t size = 0;
    const FileRead opened = OpenRegular(file, raw, problem, &size);
    const FileDescriptor fd(raw);
    if (opened != FileRead::Ok) return opened;
    text.clear();
    // Room for the size the file says it has, so that the text is not moved as it grows (a file
    // said to be larger than allowed is not given the room: it is refused once read that far).
    if (size > 0 && static_cast<uint64_t>(size) <= maxBytes) text.reserve(static_cast<size_t>(size));
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return FileRead::Failed;
        }
        if (got == 0) return FileRead::Ok;
        // Counted as read, not as stat said: the file may grow while it is read.
        if (text.size() + static_cast<size_t>(got) > maxBytes) {
            problem = "is larger than " + std::to_string(maxBytes >> 20) + " MiB";
            return FileRead::TooLarge;
        }
        text.append(buf, static_cast<size_t>(got));
    }
}

bool IsReadableRegularFile(const std::filesystem::path& file, std::string& problem) {
    int raw = -1;
    const FileRead opened = OpenRegular(file, raw, problem);
    const FileDescriptor fd(raw);
    return opened == FileRead::Ok;
}

}  // namespace gb
