#pragma once
// Support for the window tests: a private X server (Xvfb) per test process, started on the first
// test that needs it on a display number the server picks itself (-displayfd, so parallel test
// processes never collide), and screenshots read back as pixels. Tests that need the server skip,
// saying why, where it cannot start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace gb::testing {

class XvfbDisplay {
public:
    // The process's server, started on first use; DISPLAY points at it once it runs.
    static XvfbDisplay& Shared() {
        static XvfbDisplay display;
        return display;
    }
    bool Running() const { return m_pid > 0 && !m_name.empty(); }
    const std::string& Name() const { return m_name; }
    const std::string& Problem() const { return m_problem; }

private:
    XvfbDisplay() { Start(); }

    void Start() {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string server;
        for (const char* c : candidates)
            if (access(c, X_OK) == 0) server = c;
        if (server.empty()) {
            m_problem = "Xvfb is not installed (tools/setup installs it)";
            return;
        }
        // Servers started at the same moment by parallel test processes can pick the same free
        // display number; the one that loses the race exits, so it is tried again.
        for (int attempt = 0; attempt < kAttempts && m_name.empty(); ++attempt) TryStart(server);
        if (m_name.empty()) m_problem = "Xvfb did not start in " + std::to_string(kAttempts) + " tries";
    }

    void TryStart(const std::string& server) {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // The server goes when this process does, after everything in it has finished
            // (the leak check included): killed any earlier, threads still talking to it would
            // be torn down under the leak checker's feet.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execl(server.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts connections; a slow machine may
        // take seconds.
        pollfd p{fds[0], POLLIN, 0};
        char buf[32] = {};
        if (m_pid > 0 && poll(&p, 1, 30000) == 1 && read(fds[0], buf, sizeof buf - 1) > 0) {
            m_name = ":" + std::string(buf, strcspn(buf, "\n"));
            setenv("DISPLAY", m_name.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
            // The leak checker's thread tracer crashed (signal 11) on Mesa's rasterizer threads in
            // some window tests under ctest; drawing on the calling thread avoids them and gives
            // the same pixels.
            setenv("LP_NUM_THREADS", "0", 1);
#endif
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
        } else if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        close(fds[0]);
    }

    static constexpr int kAttempts = 5;
    pid_t m_pid = -1;
    std::string m_name;
    std::string m_problem;
};

// Skips the calling test unless the X server runs.
#define GB_REQUIRE_DISPLAY()                                                                          \
    do {                                                                                              \
        if (!::gb::testing::XvfbDisplay::Shared().Running())                                          \
            GTEST_SKIP() << "no X server for the window: " << ::gb::testing::XvfbDisplay::Shared().Problem(); \
    } while (0)

struct Pixel {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}
inline bool Near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// An RGBA picture, rows top-down, read with screen points (origin bottom-left, as the game's).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    bool Empty() const { return rgba.empty(); }
    Pixel AtScreen(int x, int y) const { return AtRow(x, height - 1 - y); }
    Pixel AtRow(int x, int row) const {
        const size_t i = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Pixels within a screen rect for which `test` holds.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test&& test) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) n += test(AtScreen(x, y)) ? 1 : 0;
        return n;
    }

    static Picture Load(const std::filesystem::path& file) {
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 4);
        if (!data) return p;
        p.rgba.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
        stbi_image_free(data);
        return p;
    }
};

}  // namespace gb::testing
