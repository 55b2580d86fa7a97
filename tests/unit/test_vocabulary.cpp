// The scanner's words against the instruction table. The rules that name
// their instruction in code are checked by the compiler; the words that the
// scanner looks up by their text (the NAMED pattern and the other rules
// whose action is namedword) are checked here, as is that every instruction
// with a name is written by some word.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/instructions.h"
#include "test_fill.h"

namespace {

std::string scannerrules() {
    std::filesystem::path rules =
        std::filesystem::path(__FILE__).parent_path() / "../../src/translate/scanner.l";
    std::ifstream in(rules);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The quoted words of a flex pattern.
std::vector<std::string> quoted(const std::string& pattern) {
    static const std::regex word("\"([^\"]*)\"");
    std::vector<std::string> out;
    for (std::sregex_iterator at(pattern.begin(), pattern.end(), word), end; at != end; ++at)
        out.push_back((*at)[1]);
    return out;
}

// The words whose rules hand their text to namedword.
std::vector<std::string> lookedupwords() {
    std::string rules = scannerrules();
    std::vector<std::string> words;
    static const std::regex named("\nNAMED\\s+(\\([^\n]*\\))\n");
    static const std::regex rule("\n(\\([^\n]*\\))/\\{T\\}\\s*\\{ namedword\\(");
    for (const std::regex* pattern : {&named, &rule})
        for (std::sregex_iterator at(rules.begin(), rules.end(), *pattern), end; at != end; ++at)
            for (const std::string& w : quoted((*at)[1])) words.push_back(w);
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
    // the NAMED pattern, the input and output words, WIPE and FORGET
    ASSERT_GT(words.size(), 200u) << "scanner.l not found or its NAMED pattern not read";
    std::set<std::string> seen;
    for (const std::string& w : words) {
        EXPECT_TRUE(seen.insert(w).second) << w << " is looked up twice";
        std::string sentence = w + " .";
        ASSERT_EQ(translate(sentence.c_str()), 2) << w << " writes no cell";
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
    for (int op = 0; op < OPCODE_269; op++) {
        if (skipped.count(op)) continue;
        const reach* r = exceptions[op];
        std::string sentence = r ? r->sentence : std::string(Instructions[op]) + " .";
        uint16_t writes = r ? r->writes : static_cast<uint16_t>(op);
        translate(sentence.c_str());
        const space* cell = writtencell(area, written(), writes);
        ASSERT_NE(cell, nullptr) << sentence << " writes no " << Instructions[writes];
        if (r) {
            EXPECT_EQ(cell->second, r->second) << sentence;
        }
    }
}

}  // namespace
