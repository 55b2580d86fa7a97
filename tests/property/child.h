// The interpreter run as a child process: a program on its standard input,
// in a working directory, within a bound of time and of output.
#pragma once

#include <string>
#include <vector>

namespace prop {

// A child is killed when it runs longer or writes more than its bounds
// since it started, or since it last wrote the progress mark on its
// standard output, when one is given.
struct bounds {
    double seconds = 10;
    size_t bytes = 8u << 20;  // of standard output and error together
    std::string progress;
};

struct ran {
    std::string out, err;
    int status = 0;    // the exit status, when it exited
    int signal = 0;    // the signal that ended it, when one did
    bool timedout = false;
    bool flooded = false;  // killed for writing more than its bound

    bool ended() const { return !timedout && !flooded && signal == 0; }
};

// Runs the interpreter at `binary` with the arguments (-q first), the
// program on standard input, in `directory`.
ran runchild(const std::string& binary, const std::vector<std::string>& arguments,
             const std::string& program, const std::string& directory, const bounds& limits);

// A fresh scratch directory under the system's temporary one, removed with
// its files when the value goes.
struct scratch {
    std::string path;
    scratch();
    ~scratch();
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    // Empties it again for the next program.
    void clear() const;
};

}  // namespace prop
