// The instruction tables, all generated from the one instruction list.
#include "tavrin/instructions.h"

#include <utility>

// Expands one list once per table, each time with a different INSTRUCTION macro, so the rows keep
// the same order and an opcode indexes the tables alike. A handwritten row follows the list in
// each. The static assertions compare sample rows and operand counts while compiling. At run time
// prepareaddressnames reverses the two letters of each address code, which the value keys then
// read.
constexpr char Instructions[OPCODES][32] = {
#define INSTRUCTION(name, type, operands, code, handler, function) #name,
#include "tavrin/instructions.def"
#undef INSTRUCTION
    "",
};

constexpr uint16_t Types[OPCODES] = {
#define INSTRUCTION(name, type, operands, code, handler, function) type,
#include "tavrin/instructions.def"
#undef INSTRUCTION
    STACK0,
};

constexpr int8_t Operands[OPCODES] = {
#define INSTRUCTION(name, type, operands, code, handler, function) operands,
#include "tavrin/instructions.def"
#undef INSTRUCTION
    0,
};

char Addressnames[OPCODES][2] = {
#define INSTRUCTION(name, type, operands, code, handler, function) {code[0], code[1]},
#include "tavrin/instructions.def"
#undef INSTRUCTION
    {' ', ' '},
};

// The size includes the terminating zero: ADD gives 4, and the empty name in the last row gives 1.
unsigned char Instructionlengths[OPCODES] = {
#define INSTRUCTION(name, type, operands, code, handler, function) sizeof(#name),
#include "tavrin/instructions.def"
#undef INSTRUCTION
    1,
};

timing_record InstructionTiming[OPCODES];

static_assert(Types[ADD] == SCALAR2 && Types[NOTEQUIVALENT] == SCALAR2);
static_assert(Types[PRINT] == DATA1_WAIT && Types[INTERVAL] == DATA1);
static_assert(Types[EDIT] == STACK0_WAIT && Types[ENDPROCESS] == STACK0_WAIT);
static_assert(Types[STEP] == TRACE0_WAIT && Types[OPTIMISED] == OPTIMISEDTYPE);
static_assert(Types[NIHIL] == CONTROL0 && Types[NAMELESS] == STACK0);
static_assert(Instructions[LARGE][0] == 'L' && Instructions[NAMELESS][0] == '\0');

// The values an instruction's type tests are operands of its own, but for
// the one below DEEP's two, which the function it runs works on.
static constexpr int testedvalues(uint16_t type) { return type < OPTIMISEDTYPE ? type / 8 : 0; }
static constexpr bool operandstested() {
    for (int op = 0; op < OPCODES; op++) {
        int tested = testedvalues(Types[op]) - (op == DEEP);
        // A negative operand count is exempt; a plain count must cover the values that the type
        // tests.
        if (Operands[op] >= 0 && Operands[op] < tested) return false;
    }
    return true;
}
static_assert(operandstested());
static_assert(Operands[DEEP] == 2 && Operands[COLLECT] == MARKED && Operands[CLEAR] == WHOLE);

void prepareaddressnames() {
    static bool prepared = false;
    // A second swap would put the letters back in their first order, so later calls must do
    // nothing.
    if (prepared) return;
    prepared = true;
    for (auto& code : Addressnames) std::swap(code[0], code[1]);
}
