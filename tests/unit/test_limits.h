// The address space of the test process, for limits that leave a known room.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

// Bytes of address space the process holds now.
inline size_t addressspace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    return 0;
}
