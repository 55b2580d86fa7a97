// The system's own lists, as the properties take them: the words of the
// instruction list as the translator reads them, the named constants the
// reader knows, the files of program text, the kinds of value, and which
// refusals abandon a sentence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavrin/files.h"

namespace prop {

// A word as the user writes it, and the instruction it runs.
struct word {
    std::string text;
    uint16_t opcode;
    uint16_t second;
    int hidden;    // the constants it writes before its instruction
    int operands;  // the values the user gives it
    bool spans;    // its operands are a span of the region: one value is given
    std::string modifier;  // the word beside it that it modifies or that modifies it

    bool operator==(const word&) const = default;
};

// Every word of the instruction list and of the translator's own rules,
// once for each instruction (and second code) it writes: the name of each
// instruction, every word that a rule of the scanner spells, and each of
// these after a scalar function, where it modifies that function.
const std::vector<word>& words();
// The words, grouped by the instruction they run.
const std::vector<std::vector<word>>& wordsbyinstruction();

// The README's rule, from the list's fact of which instructions abandon: an
// error inside a scalar function, also within a reduction, or in INTERVAL
// abandons the whole sentence; every other error ends only the function it
// happens in. An instruction the list refuses runs nothing to fail.
bool abandons(uint16_t opcode);
// Whether the instruction is a scalar function (the function column), whose
// operands the interpreter checks before it runs.
bool scalar(uint16_t opcode);
// Whether the instruction draws random numbers (the function column).
bool draws(uint16_t opcode);
// The structural words: data instructions whose worker half answers a
// job with nothing (the function column), and which the list does not refuse.
bool structural(uint16_t opcode);

// The words whose operands are seconds or processor slots: what they do
// with a value they take changes the time or the split of every later
// program of a session, so no generated program runs them.
bool sessionwide(uint16_t opcode);

// The word that moves a run to another cell: a jump back runs for ever, as
// its writer asked, so no generated program holds one.
bool jumps(uint16_t opcode);

// The prefixes that guard the word or value before them.
const std::vector<std::string>& prefixwords();

// The headers of a function as the translator's rules spell them; a
// number's place is NUMBERPLACE.
constexpr char NUMBERPLACE = '\x01';
const std::vector<std::string>& functionheaders();
// The arguments that a function of the header takes; -1 for the caller's
// whole region.
int headerarguments(const std::string& header);

// Every named constant that the translator's rules spell, with its sign
// where a rule takes one.
const std::vector<std::string>& namedconstants();

// The files of program text (tavrin/files.h): those that write, those that read.
std::vector<programfile> writers();
std::vector<programfile> readers();
// The word of an instruction, as its name.
std::string name(uint16_t opcode);

// The path of a file of the sources.
std::string sourcepath(const std::string& relative);

}  // namespace prop
