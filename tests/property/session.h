// Many programs run one after the other in one interpreter, each followed
// by a dump of the stack it left, and what each of them gave: its messages,
// whether it abandoned its sentence, what it printed and the stack. A
// program that ends the interpreter early, hangs or floods is the one whose
// end was not seen, and the ones after it run in a fresh interpreter.
#pragma once

#include <string>
#include <vector>

#include "child.h"

namespace prop {

// What one program gave.
struct heard {
    std::vector<int> codes;   // its numbered messages, in order
    bool abandoned = false;   // it printed "Exception processing"
    bool signalled = false;   // a signal or sanitizer report
    std::string printed;      // its standard output
    std::string errors;       // its standard error
    std::string dump;         // the stack it left, as '' DUMPSTACK writes it
    bool complete = false;    // its end was seen
    // Its end was not seen, but the interpreter exited well during it or
    // went on after it (it read its trailer as its input).
    bool stopped = false;
    ran process;              // the process that it ended, when its end was not seen

    // It ended as a program may: its end seen, or the interpreter ended
    // well during it, within the bounds and with no report of a signal.
    bool sound() const { return (complete || stopped) && !signalled; }
};

struct interpreter {
    std::string binary;
    bounds limits;
};

// The programs in sessions of at most `batch` programs; split runs them at
// -c4 after `2 SERIAL`, so that every element-wise job is split. Every
// session starts in an empty scratch directory, or in `directory` when one
// is given, which keeps its files from one run to the next.
std::vector<heard> runprograms(const interpreter& tavrin, const std::vector<std::string>& programs,
                               bool split, size_t batch = 200, const std::string& directory = "");
heard runprogram(const interpreter& tavrin, const std::string& program, bool split);

// The arguments of a run.
std::vector<std::string> arguments(bool split);
// The numbered messages in a text of standard error.
std::vector<int> messagecodes(const std::string& errors);
// Whether standard error holds a signal report or a sanitizer's.
bool signalreport(const std::string& errors);

// A text literal holding the characters.
std::string quoted(const std::string& text);
// How many times `what` stands in the text, none overlapping.
size_t count(const std::string& text, const std::string& what);

}  // namespace prop
