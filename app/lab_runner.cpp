#include "app/lab_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <list>

extern char** environ;

namespace gb {

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    size_t index = 0;
    pid_t pid = -1;
    int fd = -1;  // read end of its stdout
    Clock::time_point started;
    std::filesystem::path errFile;
    LabChildResult result;
};

std::string LastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// Starts this executable with `job`'s words, stdout into a pipe. False (with a message in the
// result) when it cannot start.
bool Spawn(const LabChildJob& job, Child& child) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        child.result.errTail = "cannot make a pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, job.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = {"gridbrawl"};
    words.insert(words.end(), job.args.begin(), job.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int failed = posix_spawn(&child.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        child.result.errTail = "cannot start a fight process";
        return false;
    }
    // Never blocking on a child: the lab must go on watching the others' clocks.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    child.fd = fds[0];
    child.started = Clock::now();
    child.errFile = job.errFile;
    return true;
}

// Reads what is there; false at the end of the child's output, or once it has printed more than
// any fight's log could hold (a child gone wrong, stopped like a hung one).
bool Drain(Child& child) {
    constexpr size_t kMostOutput = size_t{64} << 20;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(child.fd, buffer, sizeof buffer);
        if (n > 0) {
            child.result.out.append(buffer, static_cast<size_t>(n));
            if (child.result.out.size() <= kMostOutput) continue;
            kill(child.pid, SIGKILL);
            return false;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void Reap(Child& child) {
    close(child.fd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) child.result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) child.result.signal = WTERMSIG(status);
    child.result.errTail = LastLine(child.errFile);
}

}  // namespace

void LabRunner::Run(size_t count, const std::function<LabChildJob(size_t)>& jobOf,
                    const std::function<void(size_t, LabChildResult&&)>& done) const {
    const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_timeoutSeconds));
    std::list<Child> running;
    size_t next = 0;
    while (next < count || !running.empty()) {
        while (next < count && running.size() < static_cast<size_t>(m_jobs)) {
            Child child;
            child.index = next++;
            if (!Spawn(jobOf(child.index), child)) {
                done(child.index, std::move(child.result));
                continue;
            }
            running.push_back(std::move(child));
        }
        std::vector<pollfd> fds;
        for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) break;
        size_t i = 0;
        for (auto it = running.begin(); it != running.end(); ++i) {
            Child& c = *it;
            bool over = false;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) over = !Drain(c);
            // A fight that ran past the limit is a timeout, whether it is still running or has
            // just finished, late.
            if (Clock::now() - c.started > limit) {
                if (!over) kill(c.pid, SIGKILL);
                c.result.timedOut = true;
                over = true;
            }
            if (!over) {
                ++it;
                continue;
            }
            Reap(c);
            done(c.index, std::move(c.result));
            it = running.erase(it);
        }
    }
    // Only a failing poll gets here with children left: none of them is left behind.
    for (Child& c : running) {
        kill(c.pid, SIGKILL);
        Reap(c);
        c.result.exitStatus = -1;
        done(c.index, std::move(c.result));
    }
}

}  // namespace gb
