/*
 * Feeds one program to a child process and gathers its output until both pipes end, a bound is
 * passed or poll fails. The program goes into a memory file, the child gets its own process group,
 * and the parent polls, kills the group if a bound was passed, and reaps the child. A failed setup
 * throws, while the child's own end is told in the result.
 */
#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace prop {

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The program as a file of its own, so that a child that reads little of
// it never blocks the parent.
int programfile(const std::string& program) {
    int fd = memfd_create("program", 0);
    if (fd < 0) throw std::runtime_error("no memory file for a program");
    // One write may take only part of the program, so each pass goes on from what is done.
    for (size_t done = 0; done < program.size();) {
        ssize_t n = write(fd, program.data() + done, program.size() - done);
        if (n <= 0) throw std::runtime_error("cannot write a program");
        done += static_cast<size_t>(n);
    }
    // The child shares this file offset and would otherwise start reading at the end.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

[[noreturn]] void child(const std::string& binary, const std::vector<std::string>& arguments,
                        int input, int out, int err, const std::string& directory) {
    // Parent and child both set the group, so it exists whichever runs first.
    setpgid(0, 0);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // The copies made by dup2 stay open across execv, while the pipes' own descriptors close
    // there.
    dup2(input, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    rlimit nocore{0, 0};
    setrlimit(RLIMIT_CORE, &nocore);
    setenv("EDITOR", "true", 1);  // EDIT must not wait for a person
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails; _exit leaves the parent's copied stdio buffers unflushed.
    _exit(127);
}

}  // namespace

ran runchild(const std::string& binary, const std::vector<std::string>& arguments,
             const std::string& program, const std::string& directory, const bounds& limits) {
    int input = programfile(program);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for a child");
    double start = now();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) child(binary, arguments, input, out[1], err[1], directory);
    setpgid(pid, pid);
    close(input);
    // While the parent holds a write end, read never reports the end of that pipe.
    close(out[1]);
    close(err[1]);

    ran r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open = 2;
    char buffer[65536];
    double since = start;   // the start, or the last progress mark
    size_t written = 0;     // bytes up to then
    size_t searched = 0;    // of standard output, for the mark
    while (open > 0) {
        double left = limits.seconds - (now() - since);
        if (left <= 0) {
            r.timedout = true;
            break;
        }
        // The cast drops fractions: 0.0004 seconds left gives 0, and the added 1 keeps poll from
        // spinning without a wait.
        int ready = poll(fds, 2, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips a negative descriptor, and the closing loop below does too.
                fds[i].fd = -1;
                open--;
                continue;
            }
            into[i]->append(buffer, static_cast<size_t>(n));
        }
        if (!limits.progress.empty()) {
            for (size_t mark; (mark = r.out.find(limits.progress, searched)) != std::string::npos;) {
                since = now();
                written = r.out.size() + r.err.size();
                searched = mark + limits.progress.size();
            }
            // A mark may be split between two reads, so the search backs up by its length: with
            // 100 bytes and a mark of 4 it resumes at 96, but never before the end of a mark
            // already counted.
            searched = std::max(searched, r.out.size() - std::min(r.out.size(), limits.progress.size()));
        }
        if (r.out.size() + r.err.size() - written > limits.bytes) {
            r.flooded = true;
            break;
        }
    }
    // The negative number signals the whole group, so processes the child started there end too.
    if (r.timedout || r.flooded) kill(-pid, SIGKILL);
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    // The SIGKILL sent above is not reported as the child's own signal.
    if (WIFSIGNALED(status) && !r.timedout && !r.flooded) r.signal = WTERMSIG(status);
    return r;
}

scratch::scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavrin-propertyXXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
    path = pattern;
}

scratch::~scratch() {
    // With an error code, remove_all reports a failure there and does not throw from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void scratch::clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace prop
