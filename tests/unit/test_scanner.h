// The scanner's rule file read as text, as flex reads it (with the words of
// NAMED that the build writes from the instruction list): its lines, and
// the quoted words of a pattern.
#pragma once

#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> scannerlines() {
    std::ifstream in(TAVRIN_SCANNER_RULES);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The quoted words of a flex pattern as written there.
inline std::vector<std::string> quotedwords(const std::string& pattern) {
    std::vector<std::string> out;
    for (size_t open = pattern.find('"'); open != std::string::npos;) {
        size_t close = open + 1;
        while (close < pattern.size() && pattern[close] != '"') close += pattern[close] == '\\' ? 2 : 1;
        out.push_back(pattern.substr(open + 1, close - open - 1));
        open = pattern.find('"', close + 1);
    }
    return out;
}

// A quoted word's bytes, its escapes ("\xB0", "\\", "\"") undone.
inline std::string unescaped(const std::string& quoted) {
    std::string bytes;
    for (size_t i = 0; i < quoted.size(); i++) {
        if (quoted[i] != '\\') {
            bytes += quoted[i];
        } else if (quoted[i + 1] == 'x') {
            bytes += static_cast<char>(std::strtol(quoted.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            bytes += quoted[++i];
        }
    }
    return bytes;
}
