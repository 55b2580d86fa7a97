// Unusual input for the translator: every byte in every start condition,
// constructs the input ends inside, very long texts and deep nesting. Each
// translation must end with its END cell and leave no block behind (the
// fixture's check); what starts nothing is copied to standard output.
#include "test_fill.h"

#include <string>

#include "tavrin/instructions.h"

namespace {

// Texts that leave the scanner in each start condition.
const struct {
    const char* condition;
    const char* prefix;
} conditions[] = {
    {"initial", ""},           {"address", "@"},         {"vector", "(1 "},
    {"index", "(1 2)["},       {"inner index", "((1 2)["}, {"string", "'a"},
    {"comment", "\"a"},        {"modifier", "WRAP "},    {"name", "ab"},
    {"address name", "@ab"},   {"definition", "MONADIC "},
};

// A translation ends with END, every cell before it written.
bool ended(const space* area, int cells) {
    if (cells < 1 || area[cells - 1].flags != 0) return false;
    for (int i = 0; i < cells - 1; i++)
        if (area[i].flags == 0) return false;
    return true;
}

TEST_F(Fill, EveryByteInEveryStartConditionEndsTheTranslation) {
    for (const auto& c : conditions) {
        std::string unended;
        for (int byte = 1; byte < 256; byte++)  // NUL ends the text
            for (const char* rest : {"", " 1 ."}) {
                std::string text = c.prefix + std::string(1, static_cast<char>(byte)) + rest;
                if (!ended(area, translate(text.c_str()))) unended += ' ' + std::to_string(byte);
            }
        EXPECT_EQ(unended, "") << "translations without END in the " << c.condition << " condition";
    }
}

// The initial condition has a rule for every byte, so none is echoed there.
TEST_F(Fill, EveryByteStartsSomethingInTheInitialCondition) {
    for (int byte = 1; byte < 256; byte++) translate(std::string(1, static_cast<char>(byte)).c_str());
    EXPECT_EQ(out, "");
}

// Elsewhere a character that starts nothing is copied to standard output
// and skipped, and the construct around it is read as without it.
TEST_F(Fill, WhatStartsNothingIsEchoedAndSkipped) {
    const struct {
        const char* text;
        const char* echoed;
        int cells;
        const char* word;  // the first cell's source word, or its elements
        uint64_t elements;
    } cases[] = {
        {"ab\"c(d)e|f .", "\"()|", 2, "abcdef", 0},
        {"@ab\"c(d)e|f! .", "\"()|", 2, "abcdef!", 0},
        {"@\nab .", "\n", 2, "ab", 0},
        {"WRAP\n MASK .", "\n", 2, "WRAP MASK", 0},
        {"'a\"b' .", "\"", 2, nullptr, 2},
        {"(1 x# 2) .", "x#", 2, nullptr, 2},
        {"(1 2)[2 x 1] .", "x", 2, nullptr, 2},
        {"((1 2)[ 2 1 ] 3) .", "   ", 2, nullptr, 2},
        {"1 \"ab\ncd", "ab\ncd", 3, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        out.clear();
        ASSERT_EQ(translate(c.text), c.cells);
        EXPECT_EQ(out, c.echoed);
        if (c.word)
            EXPECT_EQ(text(area[0]), c.word);
        else
            EXPECT_EQ(area[0].elements, c.elements);
    }
}

// The input ends inside a construct: the program area ends with ENDPROCESS
// and END, what was left half-built is released.
TEST_F(Fill, TheInputEndsInsideEveryConstruct) {
    const char* texts[] = {
        "(1 (2 'ab", "`(1 (2", "'abc", "'ab'[2", "(1 2)[2", "((1 2)[2", "((1 2)[2]",
        "\"never closed", "@", "@ab", "WRAP", "WRAP ", "\x02" "ab", "@\x02" "ab",
        "&", "@&", "%", "$", "0#", "`0#1", "1e", "MONADIC 1 (2", "VARS 1 DYADIC &1 'x",
        "MONADIC MONADIC", "ARGS 2", "FIRST ", "LSB", "EXACT",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        int n = translate(text);
        ASSERT_TRUE(ended(area, n));
        ASSERT_GE(n, 2);
        EXPECT_EQ(area[n - 2].rank, RANK_OPERATOR);
        EXPECT_EQ(area[n - 2].opcode, ENDPROCESS);
    }
    EXPECT_EQ(out, "never closed") << "only the unclosed comment is echoed";
}

TEST_F(Fill, AnOpenDefinitionAtTheEndOfTheInputKeepsWhatItRead) {
    ASSERT_EQ(translate("MONADIC 1 (2"), 3);
    const space& function = area[0];
    ASSERT_EQ(function.rank, RANK_FUNCTION);
    EXPECT_EQ(function.code[1].rank, 0);
    EXPECT_EQ(function.code[1].data_pointer[0].value.integer, 1);
    EXPECT_EQ(function.code[2].opcode, FUNCTIONEND) << "the open literal is not part of it";
    EXPECT_EQ(function.code[3].flags, 0u);
    EXPECT_NE(err.find("FUNCTION definition pending"), std::string::npos);
}

// Names, strings, comments and literals have no length limit. Names and
// comments are read a character at a time: taken as one token, a text of
// this length took minutes to scan.
TEST_F(Fill, VeryLongTextsAreReadWhole) {
    const size_t n = 100000;
    std::string name(n, 'x');
    ASSERT_EQ(translate((name + " .").c_str()), 2);
    EXPECT_EQ(area[0].rank, RANK_VARIABLE);
    EXPECT_EQ(area[0].elements, n);

    ASSERT_EQ(translate(("'" + name + "' .").c_str()), 2);
    EXPECT_EQ(area[0].elements, n);

    ASSERT_EQ(translate(("\"" + name + "\" .").c_str()), 2);
    EXPECT_EQ(text(area[0]).size(), n);

    ASSERT_EQ(translate(("\"" + name).c_str()), 2);
    EXPECT_EQ(area[0].opcode, ENDPROCESS);
    EXPECT_EQ(out, name) << "the unclosed comment is echoed whole";
    out.clear();

    ASSERT_EQ(translate((std::string(400, '9') + " .").c_str()), 2);
    EXPECT_EQ(first(area[0]).kind, REAL);

    // As one token a number this long was scanned again for every digit.
    std::string digits(200000, '0');
    ASSERT_EQ(translate((digits + "7 -" + digits + ".25" + digits + " .").c_str()), 3);
    EXPECT_EQ(first(area[0]).kind, INTEGER);
    EXPECT_EQ(first(area[0]).value.integer, 7);
    EXPECT_EQ(first(area[1]).value.real, -0.25);
    std::string bits;
    for (int i = 0; i < 100000; i++) bits += "1|";
    ASSERT_EQ(translate(("0#" + bits + " .").c_str()), 2);
    EXPECT_EQ(first(area[0]).value.integer, 0xAAAAAAAALL);

    ASSERT_EQ(translate(("0#" + std::string(1000, '1') + " .").c_str()), 2);
    EXPECT_EQ(first(area[0]).value.integer, 0xFFFFFFFFLL);
    EXPECT_EQ(out, "");
}

// Every level is read up to the limit of the nesting: a string or an index
// list at the deepest level stays inside the literal, and each level adds
// one to the depth of what it holds. A literal nested deeper is read to its
// end and its sentence refused; the next one is read as written.
TEST_F(Fill, DeepNestingIsReadWhole) {
    const struct {
        int levels;
        const char* inner;
        int depth;
    } cases[] = {{255, "'ab'", 256}, {300, "'ab'", 301}, {300, "'abcd'[2 2]", 301},
                 {300, "(1 2)[2 1]", 301}, {MAXDEPTH, "1", MAXDEPTH}, {MAXDEPTH - 1, "'ab'", MAXDEPTH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        std::string text = std::string(c.levels, '(') + c.inner + std::string(c.levels, ')') + " 5 .";
        ASSERT_EQ(translate(text.c_str()), 3);
        EXPECT_EQ(area[0].rank, 1);
        EXPECT_EQ(area[0].depth, c.depth);
        EXPECT_EQ(first(area[1]).value.integer, 5) << "the literal closed where it should";
    }
    EXPECT_EQ(err, "");
    for (int levels : {MAXDEPTH + 1, 20000}) {
        SCOPED_TRACE(levels);
        err.clear();
        std::string text = std::string(levels, '(') + "1" + std::string(levels, ')') + " 5 . 6 .";
        const char* at = text.c_str();
        EXPECT_EQ(translate(text.c_str(), 0, &at), 0);
        EXPECT_EQ(err.find("\n1103 - "), 0u) << err;
        EXPECT_EQ(translate(text.c_str(), 0, &at), 2) << "the next sentence is read as written";
        EXPECT_EQ(first(area[0]).value.integer, 6);
    }
}

}  // namespace
