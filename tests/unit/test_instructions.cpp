// What the instruction list's lines must agree on: the value-key codes, of
// which keys are built and which tell one value's key from another's only
// while they stand apart, and the type of a scalar function's line, whose
// operands the pre-dispatch checks before its handler takes them.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "tavrin/instructions.h"

namespace {

struct line {
    const char* name;
    uint16_t type;
    const char* code;
    const char* handler;
};

const line Lines[] = {
#define INSTRUCTION(name, type, operands, code, handler, function) {#name, type, code, #handler},
#include "tavrin/instructions.def"
#undef INSTRUCTION
};

std::string keycode(int opcode) { return std::string(Addressnames[opcode], 2); }

// NIHIL, the scope codes and the trace instructions are never keyed.
bool keyed(const line& l) { return std::strcmp(l.code, "  ") != 0; }

TEST(InstructionList, KeysCarryEachCodeTurnedRound) {
    prepareaddressnames();
    prepareaddressnames();  // a second call must not turn them back
    for (const line& l : Lines) {
        int opcode = static_cast<int>(&l - Lines);
        EXPECT_EQ(keycode(opcode), (std::string{l.code[1], l.code[0]})) << l.name;
    }
}

// A code that two instructions shared would make their keys alike; the
// language gives RAVELAXIS and CATENATEAXIS one code.
TEST(InstructionList, KeyedInstructionsHaveCodesOfTheirOwn) {
    for (const line& a : Lines)
        for (const line* b = &a + 1; b != std::end(Lines); b++) {
            bool shared = !std::strcmp(a.name, "RAVELAXIS") && !std::strcmp(b->name, "CATENATEAXIS");
            if (keyed(a) && !shared) {
                EXPECT_STRNE(a.code, b->code) << a.name << " and " << b->name;
            }
        }
}

// REDUCE by some functions (ADD, MULTIPLY, ...) is keyed by a code of its
// own, which no instruction's code may stand for.
TEST(InstructionList, ReduceKeysStandApartFromTheCodes) {
    prepareaddressnames();
    for (int f = 0; f < OPCODES; f++) {
        std::string own = Functionfacts[f].reducekey;
        if (own.empty()) continue;
        EXPECT_EQ(own.size(), 2u) << Instructions[f];
        for (int op = 0; op < OPCODES; op++)
            EXPECT_NE(own, keycode(op)) << Instructions[f] << " and " << Instructions[op];
    }
}

TEST(InstructionList, ScalarHandlersHaveTheTypeOfTheirOperands) {
    for (const line& l : Lines) {
        uint16_t type = l.type;
        if (!std::strcmp(l.handler, "monadic_scalar")) type = SCALAR1;
        if (!std::strcmp(l.handler, "dyadic_scalar")) type = SCALAR2;
        EXPECT_EQ(l.type, type) << l.name;
    }
}

}  // namespace
