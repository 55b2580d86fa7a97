// The instruction tables against the opcode groups, the instruction types
// and the value-key codes that the language defines.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/instructions.h"

namespace {

// The comma-separated names of a list; an empty list is the one empty name.
std::vector<std::string> words(const char* list) {
    if (!*list) return {""};
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string word;
    while (std::getline(in, word, ',')) {
        word.erase(0, word.find_first_not_of(' '));
        out.push_back(word);
    }
    return out;
}

int opcodeof(const std::string& name) {
    for (int op = 0; op < OPCODES; ++op)
        if (name == Instructions[op]) return op;
    return -1;
}

// Each group: its first opcode and its names in opcode order.
struct group {
    int first;
    const char* names;
};

const group groups[] = {
    {0, "NIHIL"},
    {1, "INPUT, QUOTEDIN, TIME, VARIABLES, FUNCTIONS"},
    {6, "POSITION"},
    {7, "CONJUGATE, NEGATIVE, SIGNUM, DIRECTION, RECIPROCAL, MAGNITUDE, BINARY, NUMBER, POLAR, "
        "DEG, RAD, CARTESIAN, FLOOR, CEILING, TRUNCATE, EXPONENTIAL, NATURALLOG, PITIMES, "
        "FACTORIAL, NOT, BOOLEAN, LOGICAL, PROBABLY, CONTRADICTION, ISBOOLEAN, ISLOGICAL, "
        "ISBINARY, ISNUMBER, ISCARTESIAN, ISPOLAR"},
    {37, "SEED, RANDOMISE, ROLL, RANDOM"},
    {41, "SIN, COSIN, TAN, COTAN, SEC, COSEC, ASIN, ACOSIN, ATAN, ACOTAN, ASEC, ACOSEC, SINH, "
         "COSINH, TANH, COTANH, SECH, COSECH, ASINH, ACOSINH, ATANH, ACOTANH, ASECH, ACOSECH"},
    {65, "SQUARE, CUBE, SQRT, CBRT"},
    {69, "POW2, POWE, POW10, LD, LOG10"},
    {74, "OUTPUT, PRINT, READ, TEXTREAD, SAVE, LOAD, DUMPSTACK, REMEMBER"},
    {82, "ENASCII, ENCAPSULATE, DEASCII, DECAPSULATE"},
    {86, "RAVEL, RAVELAXIS, TABLE, ENCLOSE, ENCLOSEAXIS, DISCLOSE, DISCLOSEAXIS, FIRST, REST, "
         "INTERVAL, ENLIST, GROUP, GRADEUP, GRADEDOWN, MATRIXINVERSE, FORMAT, ASSEMBLE, "
         "DISASSEMBLE, MIRROR, REVERSE, REVERSEAXIS, REVERSELASTAXIS, TRANSPOSE, SHAPE, RANK, "
         "DEPTH"},
    {112, "SLEEP, WAIT, EXECUTE, LOOP, RESULT, REEVALUATE, OPERATOR, AT, GET, DO"},
    {122, "ADD, SUBTRACT, MULTIPLY, DIVIDE, RESIDUE, MINIMUM, MAXIMUM, POWER, LOGARITHM, "
          "CIRCULAR, BINOMIAL, AND, OR, NAND, NOR, STRONGAND, STRONGOR, STRONGNAND, STRONGNOR, "
          "IDENTICAL, NOTIDENTICAL, LESS, NOTGREATER, EQUIVALENT, NOTLESS, GREATER, "
          "NOTEQUIVALENT"},
    {149, "WRITE, APPEND, TEXTWRITE, TEXTAPPEND, OPEN, CLOSE, DATAIN, DATAOUT, SEEK, REWIND, "
          "STREAMEDIT"},
    {160, "RESHAPE, CATENATE, CATENATEAXIS, CATENATELASTAXIS, LAMINATE, PARTITION, "
          "PARTITIONAXIS, PICK, DROP, DROPAXIS, TAKE, TAKEAXIS, WITHOUT, INDEXOF, MEMBER, "
          "GRADEUPCOLLATING, GRADEDOWNCOLLATING, DEAL, FIND, ENCODE, DECODE, MATRIXDIVIDE, "
          "MATCH, FORMATSPECIFIED, INDEXED, INDEXEDAXIS, INDEX, INDEXAXIS, EXPAND, EXPANDAXIS, "
          "EXPANDLASTAXIS, OUTERPRODUCT, INNERPRODUCT, SCAN, SCANAXIS, SCANLASTAXIS, REDUCE, "
          "REDUCEAXIS, REDUCELASTAXIS, REDUCENWISE, REDUCENWISEAXIS, REDUCENWISELASTAXIS, "
          "COMPRESS, COMPRESSAXIS, COMPRESSLASTAXIS, REPLICATE, REPLICATEAXIS, "
          "REPLICATELASTAXIS, ROTATE, ROTATEAXIS, ROTATELASTAXIS, TRANSPOSEGENERAL, INTRODUCE, "
          "EXTRODUCE"},
    {214, "MASK, EACH, CONTEXT, ASSIGN, SET, FORGET, IF, CLEAR, DISCARD, RIGHT, SWAP, MARK, "
          "COLLECT, DISPERSE, COUNTSTACK, COUNTTOMARK, CLEARTOMARK, DIP, DEEP, PEEK, POKE, GOTO, "
          "JUMP, CHECK, WIPE, DUPLICATE, RETURN, YIELD, YIELDTO, FUNCTIONEND, PARALLEL, SERIAL, "
          "OPTIMISED, NOOP, PREFIX, INFIX, TRACE, STEP, RUN, EDIT, CALL, ENDPROCESS"},
    {256, "WRAP, REFLECT, EXACT, IF_YES, IF_NO, BASIC, PREVIOUS, SMALL, LARGE"},
    {265, "SGIG, SAIG, SAIL, SLIL"},
    {269, ""},
};

TEST(InstructionTable, NamesFollowTheOpcodeGroups) {
    int next = 0;
    for (const group& g : groups) {
        ASSERT_EQ(g.first, next) << "group gap before " << g.names;
        for (const std::string& name : words(g.names)) {
            EXPECT_EQ(name, Instructions[next]) << "opcode " << next;
            EXPECT_EQ(Instructionlengths[next], name.size() + 1) << name;
            ++next;
        }
    }
    EXPECT_EQ(next, 270);
}

// Each instruction type with the names that carry it; "a-b" is an opcode range.
struct typed {
    uint16_t type;
    const char* names;
    int count;
};

const typed types[] = {
    {STACK0, "CONTEXT, DISPERSE, COUNTSTACK, COUNTTOMARK, SGIG, SAIG, SAIL, SLIL, 269-269", 9},
    {STACK0_WAIT, "CLEAR, DISCARD, RIGHT, SWAP, MARK, COLLECT, CLEARTOMARK, EDIT, CALL, ENDPROCESS",
     10},
    {TRACE0, "TRACE, RUN", 2},
    {TRACE0_WAIT, "STEP", 1},
    {DATA0, "INPUT, QUOTEDIN, TIME, VARIABLES, FUNCTIONS, RANDOMISE", 6},
    {CONTROL0, "NIHIL, WAIT, RETURN, YIELD, FUNCTIONEND, NOOP, PREFIX, INFIX", 8},
    {CONTROL0_WAIT, "WIPE", 1},
    {SCALAR1, "6-36, 39-73", 66},
    {DATA1, "SEED, READ, TEXTREAD, LOAD, RAVEL, TABLE, ENCLOSE, INTERVAL, FORMAT, SHAPE, RANK, "
            "REWIND",
     12},
    {DATA1_WAIT, "OUTPUT, PRINT, SAVE, DUMPSTACK, REMEMBER, ENASCII, ENCAPSULATE, DEASCII, "
                 "DECAPSULATE, RAVELAXIS, ENCLOSEAXIS, DISCLOSE, DISCLOSEAXIS, FIRST, REST, "
                 "ENLIST, GRADEUP, GRADEDOWN, MATRIXINVERSE, ASSEMBLE, DISASSEMBLE, MIRROR, "
                 "REVERSE, REVERSEAXIS, REVERSELASTAXIS, TRANSPOSE, DEPTH, CLOSE, SCAN, "
                 "SCANLASTAXIS, REDUCE, REDUCELASTAXIS",
     32},
    {CONTROL1, "SLEEP, EXECUTE, RESULT, REEVALUATE, OPERATOR, GET, DO, GOTO, JUMP, CHECK, YIELDTO, "
               "SERIAL",
     12},
    {CONTROL1_WAIT, "AT, FORGET, PEEK, DUPLICATE, PARALLEL", 5},
    {SCALAR2, "122-148", 27},
    {DATA2, "GROUP, OPEN, DATAIN, SEEK, INDEXED, INDEXEDAXIS, INDEX, INDEXAXIS", 8},
    {DATA2_WAIT, "WRITE, APPEND, TEXTWRITE, TEXTAPPEND, DATAOUT, STREAMEDIT, RESHAPE, CATENATE, "
                 "CATENATEAXIS, CATENATELASTAXIS, LAMINATE, PARTITION, PARTITIONAXIS, PICK, DROP, "
                 "DROPAXIS, TAKE, TAKEAXIS, WITHOUT, INDEXOF, MEMBER, GRADEUPCOLLATING, "
                 "GRADEDOWNCOLLATING, DEAL, FIND, ENCODE, DECODE, MATRIXDIVIDE, MATCH, "
                 "FORMATSPECIFIED, EXPAND, EXPANDAXIS, EXPANDLASTAXIS, OUTERPRODUCT, "
                 "INNERPRODUCT, SCANAXIS, REDUCEAXIS, REDUCENWISE, REDUCENWISEAXIS, "
                 "REDUCENWISELASTAXIS, COMPRESS, COMPRESSAXIS, COMPRESSLASTAXIS, REPLICATE, "
                 "REPLICATEAXIS, REPLICATELASTAXIS, ROTATE, ROTATEAXIS, ROTATELASTAXIS, "
                 "TRANSPOSEGENERAL",
     50},
    {CONTROL2, "LOOP, EACH, IF, DIP", 4},
    {CONTROL2_WAIT, "ASSIGN, SET, POKE", 3},
    {DATA3, "INTRODUCE, EXTRODUCE", 2},
    {CONTROL3, "MASK, DEEP", 2},
    {OPTIMISEDTYPE, "OPTIMISED", 1},
    {MODIFIER, "WRAP, REFLECT, EXACT, IF_YES, IF_NO, BASIC, PREVIOUS, SMALL, LARGE", 9},
};

TEST(InstructionTable, EveryOpcodeHasTheTypeOfItsList) {
    std::vector<int> seen(OPCODES, 0);
    for (const typed& t : types) {
        int count = 0;
        for (const std::string& item : words(t.names)) {
            int low, high;
            if (sscanf(item.c_str(), "%d-%d", &low, &high) != 2) low = high = opcodeof(item);
            ASSERT_GE(low, 0) << item;
            for (int op = low; op <= high; ++op, ++count) {
                EXPECT_EQ(Types[op], t.type) << Instructions[op] << " (" << op << ")";
                ++seen[op];
            }
        }
        EXPECT_EQ(count, t.count) << "type " << t.type;
    }
    for (int op = 0; op < OPCODES; ++op) EXPECT_EQ(seen[op], 1) << "opcode " << op;
}

TEST(InstructionTable, AddressnamesAreInKeyOrderAfterStartUpPreparation) {
    prepareaddressnames();
    prepareaddressnames();  // a second call must not turn them back
    struct { int opcode; const char* code; } anchors[] = {
        {INPUT, "ni"},        {CONJUGATE, "+`"},  {RANDOM, "?\""},   {SIN, "1c"},
        {ACOSECH, "Oc"},      {ADD, "+ "},        {POWER, "**"},     {SCAN, "\\\\"},
        {SCANAXIS, "a\\"},    {REDUCE, "//"},     {JUMP, "pj"},      {CHECK, "hc"},
        {FUNCTIONEND, " ;"},  {ENDPROCESS, "FO"}, {IF_YES, "y?"},    {LARGE, "ll"},
    };
    for (const auto& a : anchors)
        EXPECT_EQ(std::string(Addressnames[a.opcode], 2), a.code) << Instructions[a.opcode];
    EXPECT_EQ(0, memcmp(Addressnames[RAVELAXIS], Addressnames[CATENATEAXIS], 2));
    EXPECT_EQ(0, memcmp(Addressnames[TRACE], "  ", 2));
    EXPECT_EQ(0, memcmp(Addressnames[STEP], "  ", 2));
    EXPECT_EQ(0, memcmp(Addressnames[RUN], "  ", 2));
}

}  // namespace
