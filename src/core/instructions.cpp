// The instruction tables, all generated from the one instruction list.
#include "tavrin/instructions.h"

#include <utility>

constexpr char Instructions[OPCODES][32] = {
#define INSTRUCTION(name, type, code, handler, function) #name,
#include "tavrin/instructions.def"
#undef INSTRUCTION
    "",
};

constexpr uint16_t Types[OPCODES] = {
#define INSTRUCTION(name, type, code, handler, function) type,
#include "tavrin/instructions.def"
#undef INSTRUCTION
    STACK0,
};

char Addressnames[OPCODES][2] = {
#define INSTRUCTION(name, type, code, handler, function) {code[0], code[1]},
#include "tavrin/instructions.def"
#undef INSTRUCTION
    {' ', ' '},
};

unsigned char Instructionlengths[OPCODES] = {
#define INSTRUCTION(name, type, code, handler, function) sizeof(#name),
#include "tavrin/instructions.def"
#undef INSTRUCTION
    1,
};

timing_record InstructionTiming[OPCODES];

static constexpr int typecount(uint16_t type) {
    int n = 0;
    for (uint16_t t : Types) n += t == type;
    return n;
}

static_assert(Types[ADD] == SCALAR2 && Types[NOTEQUIVALENT] == SCALAR2);
static_assert(Types[PRINT] == DATA1_WAIT && Types[INTERVAL] == DATA1);
static_assert(Types[EDIT] == STACK0_WAIT && Types[ENDPROCESS] == STACK0_WAIT);
static_assert(Types[STEP] == TRACE0_WAIT && Types[OPTIMISED] == OPTIMISEDTYPE);
static_assert(Types[NIHIL] == CONTROL0 && Types[OPCODE_269] == STACK0);
static_assert(typecount(SCALAR1) == 66 && typecount(SCALAR2) == 27);
static_assert(typecount(DATA2_WAIT) == 50 && typecount(DATA1_WAIT) == 32);
static_assert(typecount(MODIFIER) == 9 && typecount(STACK0) == 9);
static_assert(Instructions[LARGE][0] == 'L' && Instructions[OPCODE_269][0] == '\0');

void prepareaddressnames() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    for (auto& code : Addressnames) std::swap(code[0], code[1]);
}
