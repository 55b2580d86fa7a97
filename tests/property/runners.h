// What runs a body, and what makes a nesting level, found rather than
// listed: every word of the instruction list is tried with a body among
// its operands (a function of each header, a text, the name of a
// function, a file), and the words that run the body are the runners,
// with the operands they took and how many times it ran; every word is
// tried on a nested value, and those that nest it one level deeper are the
// makers of a level.
#pragma once

#include <string>
#include <vector>

#include "session.h"

namespace prop {

// How a runner is given its body.
enum bodyform {
    FUNCTIONBODY,  // a function written in place, of a header
    TEXTBODY,      // a text that the runner translates and runs
    NAMEBODY,      // a text naming a function that holds the body
    FILEBODY,      // a text naming a file that holds the body
    NAMEDBODY,     // what the word makes of a function, stored in a name that runs it when named
};

struct runner {
    std::string word;     // the word that runs the body, or makes what runs it when named
    std::string before;   // the words before the body: a condition and the data below it
    bodyform form;
    std::string header;   // of a function body
    bool own;             // the body runs on a region of its own, which holds
                          // only its arguments, rather than on its caller's

    std::string name() const;
    // The sentences that prepare the body at nesting level `level`, and the
    // program that runs it there; the body is program text that runs on
    // the body's own region.
    std::string setup(const std::string& body, int level) const;
    std::string program(const std::string& body, int level) const;
    // The program up to the word that runs the body.
    std::string upto(const std::string& body, int level) const;
    // Whether the body is a file of program text that a reader of the list
    // runs as sentences typed, where a refused word leaves its operands.
    bool sentences() const;
    // Whether that reader forgets the names before it runs its file.
    bool forgetsnames() const;
    // Whether its body is found through a name.
    bool named() const { return form == NAMEBODY || form == NAMEDBODY; }
};

const std::vector<runner>& findrunners(const interpreter& tavrin);

// The words tried, each once for each instruction (and second code) and
// modifier, and the prefixes, less those that end the interpreter, or take
// the lines after them as their input, when they run on a function and the
// values below it.
const std::vector<std::string>& continuing(const interpreter& tavrin);

// A word that nests a value one level deeper: the value lowest, then the
// operands after it, then the word.
struct levelmaker {
    std::string operands;  // after the value
    std::string word;
    // Whether the operands take the value before the word runs, leaving
    // something else in its place: the word's operands are then all of
    // the pass's making.
    bool takesvalue;
    std::string name() const { return (operands.empty() ? "" : operands + " ") + word; }
};

const std::vector<levelmaker>& findlevelmakers(const interpreter& tavrin);

}  // namespace prop
