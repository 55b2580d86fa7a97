// The instruction table: opcodes, names, instruction types, value-key codes
// and timing records, all indexed by opcode.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

// Instruction types: 8 x stack arguments + category (0 stack, 2 scalar
// function or trace, 4 data, 6 control) + the wait bit. No opcode carries
// SCALAR1_WAIT, SCALAR2_WAIT, DATA3_WAIT or CONTROL3_WAIT; the pre-dispatch
// checks each as the type without the wait bit.
enum instruction_type : uint16_t {
    STACK0 = 0,
    STACK0_WAIT = 1,
    TRACE0 = 2,
    TRACE0_WAIT = 3,
    DATA0 = 4,
    CONTROL0 = 6,
    CONTROL0_WAIT = 7,
    SCALAR1 = 10,
    SCALAR1_WAIT = 11,
    DATA1 = 12,
    DATA1_WAIT = 13,
    CONTROL1 = 14,
    CONTROL1_WAIT = 15,
    SCALAR2 = 18,
    SCALAR2_WAIT = 19,
    DATA2 = 20,
    DATA2_WAIT = 21,
    CONTROL2 = 22,
    CONTROL2_WAIT = 23,
    DATA3 = 28,
    DATA3_WAIT = 29,
    CONTROL3 = 30,
    CONTROL3_WAIT = 31,
    OPTIMISEDTYPE = 35,
    MODIFIER = 36,
};

enum opcode_t : uint16_t {
#define INSTRUCTION(name, type, operands, code, handler, function) name,
#include "tavrin/instructions.def"
#undef INSTRUCTION
    NAMELESS,  // the one opcode after the list, with no name
    OPCODES
};
static_assert(ADD == 122 && PRINT == 75 && INTERVAL == 95 && ENDPROCESS == 255 &&
                  FUNCTIONEND == 243 && IF_YES == 259 && SGIG == 265 && SLIL == 268,
              "opcode anchors");

struct timing_record {
    double time;
    double square;
    double count;
    double fpops;
};

extern const char Instructions[OPCODES][32];
extern const uint16_t Types[OPCODES];
// How many values on top each instruction takes as its operands
// (instructions.def), or one of these spans of the region:
constexpr int8_t MARKED = -1;  // the values above the nearest mark
constexpr int8_t WHOLE = -2;   // the whole region
extern const int8_t Operands[OPCODES];
extern char Addressnames[OPCODES][2];
extern unsigned char Instructionlengths[OPCODES];
extern timing_record InstructionTiming[OPCODES];

inline bool isprefix(uint16_t opcode) { return opcode == IF_YES || opcode == IF_NO; }

// How the reductions fold by a dyadic function (the fold of its DYADIC line).
enum foldway : uint8_t {
    NOFOLD = 0,
    FOLDS = 1,            // a reduction folds by it; without, refused with 79
    TAKESCHARACTERS = 2,  // character data is handed to it; without, refused with 75
    FROMTHELEFT = 4,      // the running result is its left operand, from the first element on
    INLINEFOLD = 8,       // plain numbers of one kind are folded in-line (reduction/folds.cpp)
    MIXEDSUM = 16,        // and so are mixed number kinds, as a sum
};

// The forms of the function column (instructions.def).
enum functionform : uint8_t {
    NONEFORM,
    MONADICFORM,
    DRAWINGFORM,
    TIEBREAKINGFORM,
    DYADICFORM,
    BASEDFORM,
    ANSWEREDFORM,
    TAKESFUNCTIONFORM,
    ABANDONINGFORM,
};

// What the function column of each line says besides the scalar function
// (scalar.h): its form, and for a dyadic function, how the reductions fold
// by it and REDUCE's key by it.
struct functionfacts {
    functionform form = NONEFORM;
    uint8_t fold = NOFOLD;
    const char* reducekey = "";
};

inline constexpr functionfacts Functionfacts[OPCODES] = {
#define FUNCTIONFORM(form, way, key, ...) {form, way, key}
#define INSTRUCTION(name, type, operands, code, handler, function) function,
#include "tavrin/functioncolumn.def"
#undef INSTRUCTION
#undef FUNCTIONFORM
    {},
};

// The facts of any code, an instruction's or not.
inline functionfacts factsof(uint16_t opcode) {
    return opcode < OPCODES ? Functionfacts[opcode] : functionfacts{};
}
// Whether its second code names the function it takes as its operand.
inline bool takesfunction(uint16_t opcode) { return factsof(opcode).form == TAKESFUNCTIONFORM; }
// Whether an error of the instruction abandons the whole sentence, from any
// depth, rather than ending only the function it runs in: that of every
// form but ANSWERED and NONE.
inline bool abandons(uint16_t opcode) {
    functionform form = factsof(opcode).form;
    return form != NONEFORM && form != ANSWEREDFORM;
}

// OPEN's second code: LSBOPEN for LSB OPEN. A file value written as text
// reads back through an OPEN marked SAVEDOPEN, which reports a file that
// cannot be opened and makes the value closed, or CLOSEDOPEN, which makes
// it closed without opening the file.
constexpr uint16_t LSBOPEN = 263;
constexpr uint16_t SAVEDOPEN = 0x1000;
constexpr uint16_t CLOSEDOPEN = 0x2000;

// A prefix's second code is the guarded instruction, or GUARDSTOP (the
// FUNCTION kind read as unsigned) for the value on top; the low half of its
// third code is that instruction's own second code. A prefix written after
// a prefix takes its place and keeps both codes, since every prefix must
// hold; BOTHGUARDS marks a chain of IF_YES and IF_NO, which none holds.
constexpr uint16_t GUARDSTOP = 65531;
constexpr uint32_t BOTHGUARDS = 0x10000;
inline uint16_t guardedsecond(uint32_t third) { return static_cast<uint16_t>(third & 0xFFFF); }

// The chain of prefixes that guards a cell: whether its last is IF_YES, and
// whether it holds the other one too. A prefix keeps them in its codes, a
// conditional value or reference in its flags.
struct guardchain {
    bool yes;
    bool both;
};
inline guardchain guardsof(const space& cell) {
    if (cell.rank == RANK_OPERATOR) return {cell.opcode == IF_YES, (cell.third & BOTHGUARDS) != 0};
    return {(cell.flags & YES) != 0, (cell.flags & YESANDNO) != 0};
}

// The second code of the NOOP of a shown comment. Guarded or not, the
// comment's word is its text alone.
constexpr uint16_t SHOWNCOMMENT = 216;
// The NOOP that a shown comment runs as: its own cell, or the copy that a
// prefix guarding it runs.
inline bool commentnoop(uint16_t opcode, uint16_t second) { return opcode == NOOP && second == SHOWNCOMMENT; }
// A cell that writes a shown comment: its NOOP, or a prefix guarding it.
inline bool showncomment(uint16_t opcode, uint16_t second, uint32_t third) {
    return commentnoop(opcode, second) || (isprefix(opcode) && commentnoop(second, guardedsecond(third)));
}

// ROOT and YIELDTO are written as two cells, the second with an empty word
// (RECIPROCAL then POWER, YIELDTO then RETURN). A prefix after such a word
// takes the second cell and appends its own word after a blank.
// Whether the two cells are the first and the second of such a word.
bool wordcells(const space& first, const space& second);
// Whether the two cells are ROOT's reciprocal and its power.
bool rootcells(const space& reciprocal, const space& power);

// Puts the value-key codes of `Addressnames` in the order keys carry them.
// Start-up calls it; later calls change nothing.
void prepareaddressnames();
