// The scanner's words against the instruction table. The rules that name
// their instruction in code are checked by the compiler; the words that the
// scanner looks up by their text (the NAMED pattern and the other rules
// whose action is namedword) are checked here, as is that every instruction
// with a name is written by some word.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tavrin/instructions.h"
#include "test_fill.h"
#include "test_scanner.h"

namespace {

// The words of the NAMED pattern and of the rules whose action hands their
// text to namedword.
std::vector<std::string> lookedupwords() {
    std::vector<std::string> words;
    for (const std::string& line : scannerlines()) {
        std::string pattern;
        if (line.starts_with("NAMED "))
            pattern = line;
        else if (line.starts_with("(") && line.find("{ namedword(") != std::string::npos)
            pattern = line.substr(0, line.find("/{T}"));
        for (const std::string& w : quotedwords(pattern)) words.push_back(w);
    }
    return words;
}

// The operator cell among the written ones that runs `opcode`, or none.
const space* writtencell(const space* area, int written, uint16_t opcode) {
    for (int i = 0; i < written; i++)
        if (area[i].rank == RANK_OPERATOR && area[i].opcode == opcode) return &area[i];
    return nullptr;
}

TEST_F(Fill, EveryWordLookedUpByNameIsTheNameOfItsInstruction) {
    std::vector<std::string> words = lookedupwords();
    // read from the NAMED pattern and from the rule of WIPE and FORGET
    for (const char* known : {"CONJUGATE", "WIPE"})
        ASSERT_NE(std::find(words.begin(), words.end(), known), words.end())
            << known << " not read from scanner.l";
    std::set<std::string> seen;
    for (const std::string& w : words) {
        EXPECT_TRUE(seen.insert(w).second) << w << " is looked up twice";
        std::string sentence = w + " .";
        if (translate(sentence.c_str()) != 2) {
            ADD_FAILURE() << w << " writes no cell";
            continue;
        }
        EXPECT_EQ(area[0].rank, RANK_OPERATOR) << w;
        EXPECT_STREQ(Instructions[area[0].opcode], w.c_str());
        EXPECT_EQ(area[0].second, 0) << w;
    }
}

// An instruction that its own name does not write as itself: the sentence
// that writes it, the instruction of the cell it writes and that cell's
// second code.
struct reach {
    uint16_t opcode;
    const char* sentence;
    uint16_t writes;
    uint16_t second;
};

// Words of two cells: a function code, or an exponent, then the dyadic
// function.
const reach composites[] = {
    {SIN, "SIN .", CIRCULAR, 0},       {COSIN, "COSIN .", CIRCULAR, 0},
    {TAN, "TAN .", CIRCULAR, 0},       {SINH, "SINH .", CIRCULAR, 0},
    {COSINH, "COSINH .", CIRCULAR, 0}, {TANH, "TANH .", CIRCULAR, 0},
    {ASIN, "ASIN .", CIRCULAR, 0},     {ACOSIN, "ACOSIN .", CIRCULAR, 0},
    {ATAN, "ATAN .", CIRCULAR, 0},     {ASINH, "ASINH .", CIRCULAR, 0},
    {ACOSINH, "ACOSINH .", CIRCULAR, 0}, {ATANH, "ATANH .", CIRCULAR, 0},
    {SQUARE, "SQUARE .", POWER, 0},    {CUBE, "CUBE .", POWER, 0},
    {SQRT, "SQRT .", POWER, 0},        {CBRT, "CBRT .", POWER, 0},
};

// Modifiers: the word rewrites the cell before it, whose instruction becomes
// its second code.
const reach modifiers[] = {
    {OUTERPRODUCT, "ADD OUTERPRODUCT .", OUTERPRODUCT, ADD},
    {SCAN, "ADD SCAN .", SCAN, ADD},
    {SCANAXIS, "ADD SCANAXIS .", SCANAXIS, ADD},
    {SCANLASTAXIS, "ADD SCANLASTAXIS .", SCANLASTAXIS, ADD},
    {REDUCE, "ADD REDUCE .", REDUCE, ADD},
    {REDUCEAXIS, "ADD REDUCEAXIS .", REDUCEAXIS, ADD},
    {REDUCELASTAXIS, "ADD REDUCELASTAXIS .", REDUCELASTAXIS, ADD},
    {REDUCENWISE, "ADD REDUCENWISE .", REDUCENWISE, ADD},
    {REDUCENWISEAXIS, "ADD REDUCENWISEAXIS .", REDUCENWISEAXIS, ADD},
    {REDUCENWISELASTAXIS, "ADD REDUCENWISELASTAXIS .", REDUCENWISELASTAXIS, ADD},
    {IF_YES, "ADD IF_YES .", IF_YES, ADD},
    {IF_NO, "ADD IF_NO .", IF_NO, ADD},
    {WRAP, "WRAP MASK .", MASK, WRAP},
    {REFLECT, "REFLECT MASK .", MASK, REFLECT},
    {EXACT, "EXACT MATCH .", MATCH, EXACT},
    {BASIC, "BASIC CONTEXT .", CONTEXT, BASIC},
    {PREVIOUS, "PREVIOUS CONTEXT .", CONTEXT, PREVIOUS},
    {SMALL, "NEW SMALL CONTEXT .", CONTEXT, SMALL},
    {LARGE, "NEW LARGE CONTEXT .", CONTEXT, LARGE},
};

// No sentence writes these: FUNCTIONEND closes a definition, the others
// have no word.
const uint16_t unwritten[] = {NIHIL, FUNCTIONEND, SGIG, SAIG, SAIL, SLIL};

TEST_F(Fill, EveryNamedInstructionIsWrittenBySomeWord) {
    std::vector<const reach*> exceptions(OPCODES, nullptr);
    for (const reach& r : composites) exceptions[r.opcode] = &r;
    for (const reach& r : modifiers) exceptions[r.opcode] = &r;
    std::set<int> skipped(std::begin(unwritten), std::end(unwritten));
    for (int op = 0; op < NAMELESS; op++) {
        if (skipped.count(op)) continue;
        const reach* r = exceptions[op];
        std::string sentence = r ? r->sentence : std::string(Instructions[op]) + " .";
        uint16_t writes = r ? r->writes : static_cast<uint16_t>(op);
        translate(sentence.c_str());
        const space* cell = writtencell(area, written(), writes);
        if (!cell) {
            ADD_FAILURE() << sentence << " writes no " << Instructions[writes];
        } else if (r) {
            EXPECT_EQ(cell->second, r->second) << sentence;
        }
    }
}

}  // namespace
