// The translation driver and the literals: sentence ends, the stored-back
// text position, the area limit, numbers, bits, named constants, strings,
// vector literals and shown comments.
#include "test_fill.h"
#include "test_values.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin/instructions.h"

namespace {

// ------------------------------------------------------------------ driver

TEST_F(Fill, ASentenceEndsAtItsEndMarkAndItsNewline) {
    const char* text = "1 2 + .\n3";
    const char* at = text;
    // The returned count includes the closing cell: 1, 2, + and the end give 4, so area[3] is the
    // end cell and its flags are 0.
    EXPECT_EQ(translate(text, 0, &at), 4);
    EXPECT_EQ(area[2].opcode, ADD);
    EXPECT_EQ(area[3].flags, 0u);
    // The point is at offset 6 and the newline at 7, so the stored-back position is 8, where the 3
    // stands.
    EXPECT_EQ(at, text + 8) << "the newline belongs to the end mark, nothing more is read";
}

// What the scanner read beyond an end mark to decide it is left for the
// next sentence, whatever kind of token it starts; runs of digits are not
// read ahead past the one that decided.
TEST_F(Fill, WhatFollowsAnEndMarkIsLeftForTheNextSentence) {
    // Each row pairs a source with the text that must remain at the stored-back position. For "1
    // END123 ." the digit 1 shows that END is complete, and "123 ." is left with that digit still
    // in front. In "12345 . 678 ." the remainder keeps its leading blank.
    const struct {
        const char* text;
        const char* rest;
    } cases[] = {
        {"1 2 + . 3 4 + .", " 3 4 + ."},     {"'a' PRINT .'b' PRINT .", "'b' PRINT ."},
        {"1 .(2) PRINT .", "(2) PRINT ."},   {"1 .#PI PRINT .", "#PI PRINT ."},
        {"1 .@x .", "@x ."},                 {"1 .\"c\" .", "\"c\" ."},
        {"1 .+ .", "+ ."},                   {"1 .:: DUP .", ":: DUP ."},
        {"1 ..x .", ".x ."},                 {"1 .]x .", "]x ."},
        {"1 END3 PRINT .", "3 PRINT ."},     {"1 END123 .", "123 ."},
        {"1 ENDING", "ING"},                 {"1 ENDPROCESX .", "PROCESX ."},
        {"1 END'b' .", "'b' ."},             {"1 END(2) .", "(2) ."},
        {"1 END#PI .", "#PI ."},             {"1 END.2 .", ".2 ."},
        {"3 END\n45 .", "45 ."},            {"12 .\n345 .", "345 ."},
        {"12345 . 678 .", " 678 ."},         {"99.\n7 .", "7 ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const char* at = c.text;
        // The count is only required to be positive, because the rows hold sentences of different
        // lengths. What matters here is the remainder.
        ASSERT_GT(translate(c.text, 0, &at), 0);
        EXPECT_STREQ(at, c.rest);
    }
    const char* text = "1 2 + . 3 4 + .";
    const char* at = text;
    translate(text, 0, &at);
    // The position is read as well as written: this second call passes the same text but begins
    // where the first one left at, which is why its first value is 3 and not 1.
    EXPECT_EQ(translate(text, 0, &at), 4);
    EXPECT_EQ(first(area[0]).value.integer, 3);
    EXPECT_EQ(at, text + std::strlen(text) + 1) << "past the NUL";
    // Five cells are 5, PRINT, the number .6, PRINT and the end. Had the first point ended the
    // sentence, the count would be 3.
    EXPECT_EQ(translate("5 PRINT.6 PRINT."), 5) << "a point before a digit is a number";
    EXPECT_EQ(translate("1 .DUP ."), 3) << "a point before a letter is a local";
}

TEST_F(Fill, AStreamIsReadSentenceBySentence) {
    // The stream is opened with strlen bytes, so the terminating NUL is no part of it and the
    // input ends right after the T of PRINT. fmemopen takes a writable buffer, hence an array and
    // not a pointer to a literal.
    char source[] = "1 2 .(3) . PRINT";
    FILE* stream = fmemopen(source, std::strlen(source), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(fill(area, names, quads, stream, nullptr, 0), 3);
    // fill is called directly here, so the test releases the cells of one sentence itself before
    // the next call writes to the same area.
    release();
    EXPECT_EQ(fill(area, names, quads, stream, nullptr, 0), 2);
    EXPECT_EQ(first(area[0]).value.integer, 3) << "the parenthesis after the end mark is kept";
    release();
    // PRINT has no end mark after it. The end of the stream supplies an ENDPROCESS cell, and the
    // closing cell makes three.
    EXPECT_EQ(fill(area, names, quads, stream, nullptr, 0), 3) << "the last word, then the end";
    EXPECT_EQ(area[0].opcode, PRINT);
    EXPECT_EQ(area[1].opcode, ENDPROCESS);
    release();
    std::fclose(stream);
}

TEST_F(Fill, EndEndsTheSentenceUnlessEndprocessIsWritten) {
    const char* text = "1 ENDING";
    const char* at = text;
    // END takes no cell of its own, so the two cells are the 1 and the closing cell. The position
    // at offset 5 is that of the I.
    EXPECT_EQ(translate(text, 0, &at), 2);
    EXPECT_EQ(at, text + 5) << "the I was read to decide, and left with NG";
    // Written out, ENDPROCESS is an ordinary operator with a cell of its own, and the point then
    // adds the closing cell.
    EXPECT_EQ(translate("ENDPROCESS ."), 2);
    EXPECT_EQ(area[0].opcode, ENDPROCESS);
}

TEST_F(Fill, TheEndOfTheInputGivesTheBuiltInEndprocess) {
    // Input without an end mark gives one cell more than its words: an ENDPROCESS with an empty
    // text, then the closing cell. That makes 2 cells for nothing and 3 for "5".
    EXPECT_EQ(translate(""), 2);
    EXPECT_EQ(area[0].rank, RANK_OPERATOR);
    EXPECT_EQ(area[0].opcode, ENDPROCESS);
    EXPECT_EQ(text(area[0]), "");
    EXPECT_EQ(translate("5"), 3);
    EXPECT_EQ(area[1].opcode, ENDPROCESS);
}

TEST_F(Fill, TheModeDecidesWhatANewlineDoes) {
    // In mode 0 the newline separates like a blank, giving 1, 2 and the end. In mode 1 it ends the
    // sentence after the 1. Mode 2 follows stepping, and while that is 0 it counts as mode 0 does.
    EXPECT_EQ(translate("1\n2 .", 0), 3);
    EXPECT_EQ(translate("1\n2 .", 1), 2);
    EXPECT_EQ(translate("1\n2 .", 2), 3);
    stepping = 1;
    // The count is 3 as it was without stepping, but the cells differ: now they are 1, an
    // ENDPROCESS made from the newline, and the end. The checks on area[1] tell the two cases
    // apart.
    EXPECT_EQ(translate("1\n2 .", 2), 3);
    EXPECT_EQ(area[1].opcode, ENDPROCESS);
    EXPECT_EQ(text(area[1]), "\n");
    // One newline does two jobs here. It closes the open function body with a FUNCTIONEND inside
    // the function's own code, and it then adds an ENDPROCESS behind the function cell at the top
    // level.
    ASSERT_EQ(translate("MONADIC 1\n", 2), 3);
    ASSERT_EQ(area[0].rank, RANK_FUNCTION);
    EXPECT_EQ(area[0].code[2].opcode, FUNCTIONEND) << "the body ends with the line";
    EXPECT_EQ(area[1].opcode, ENDPROCESS) << "the inspection ends, not the function";
    stepping = 0;
}

TEST_F(Fill, TheCellBeyondTheAreaIsReportedAndNotStored) {
    std::string text;
    // One value more than the area takes is written. The values fill cells 0 to PROGRAMCELLS - 1,
    // the last 7 is dropped with a message, and the closing cell goes to index PROGRAMCELLS, so
    // the count is PROGRAMCELLS + 1 and not one higher.
    for (int i = 0; i < PROGRAMCELLS + 1; i++) text += "7 ";
    text += ".";
    EXPECT_EQ(translate(text.c_str()), PROGRAMCELLS + 1);
    EXPECT_NE(err.find("807 - programme storage full."), std::string::npos);
    EXPECT_EQ(area[PROGRAMCELLS].flags, 0u);
}

TEST_F(Fill, AnOpenLiteralAtTheEndOfTheInputIsReleased) {
    // Three levels are open when the text stops: two vectors and a string. None leaves a cell, so
    // the count is that of an empty input.
    EXPECT_EQ(translate("(1 (2 'ab"), 2);
    EXPECT_EQ(area[0].opcode, ENDPROCESS);
    EXPECT_EQ(translate("'abc"), 2);
    // The vector is already closed here, but its index list is not, and the value is dropped
    // together with the list.
    EXPECT_EQ(translate("(1 2)[2"), 2);
    // a large one whose last elements, after the end of the text, make it
    // grow; nothing past the text is read
    std::string large = "(";
    for (int i = 0; i < 65536 + 10; i++) large += " 1.5";
    // The vector is exactly as long as the text and its NUL. A read past the NUL would therefore
    // leave the allocation, where a memory checker can see it, instead of landing in the spare
    // capacity of a std::string.
    std::vector<char> text(large.c_str(), large.c_str() + large.size() + 1);
    EXPECT_EQ(translate(text.data()), 2);
    EXPECT_EQ(area[0].opcode, ENDPROCESS);
    EXPECT_EQ(translate("3 ."), 2) << "the next translation starts in the initial condition";
    EXPECT_EQ(first(area[0]).value.integer, 3);
}

// ----------------------------------------------------------------- numbers

struct scalarcase {
    const char* text;
    uint32_t kind;
    uint16_t form;
    uint16_t attributes;
    // Expected components in storage order: one for a plain scalar, two for a complex number, four
    // for a quaternion and eight for an octonion. The length is compared too, so it has to fit the
    // kind.
    std::vector<double> parts;
};

// The kind selects which member may be read. A quaternion's parts are in a member of the element
// itself, while the other kinds use the value. A kind that has no numeric parts, such as SUBARRAY,
// gives an empty list, which expectparts reports as a size mismatch.
std::vector<double> components(const element& e) {
    switch (e.kind) {
    case INTEGER: return {static_cast<double>(e.value.integer)};
    case REAL: return {e.value.real};
    case ASCII: return {static_cast<double>(e.value.ascii)};
    case COMPLEX: return {e.value.complex_[0], e.value.complex_[1]};
    case QUATERNION: return {e.quaternion[0], e.quaternion[1], e.quaternion[2], e.quaternion[3]};
    case OCTONION: return std::vector<double>(e.value.octonion, e.value.octonion + 8);
    default: return {};
    }
}

void expectparts(const std::vector<double>& got, const std::vector<double>& want, const char* text) {
    // The sizes have to agree before the loop indexes got. A failed ASSERT returns from this
    // helper only, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << text;
    for (size_t i = 0; i < want.size(); i++) {
        // NaN equals nothing, itself included, and the difference of two equal infinities is NaN,
        // so neither can pass the tolerance check. The tolerance grows with the value: about 1e-12
        // near zero and about 0.01 for 1e10.
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << text << " part " << i;
        else if (std::isinf(want[i]))
            EXPECT_EQ(got[i], want[i]) << text << " part " << i;
        else
            EXPECT_NEAR(got[i], want[i], 1e-12 * (1 + std::fabs(want[i]))) << text << " part " << i;
    }
}

TEST_F(Fill, NumericLiteralsGiveScalarsOfTheirKindAndForm) {
    const double inf = INFINITY, nan = NAN;
    // The rows walk along the borders between kinds. 2147483647 is still an INTEGER, and one more
    // is REAL, as is -2147483648. Three bare bits make an ASCII value, but nine digits make an
    // INTEGER even though both are worth 5. The literals are split after \xAF because a hex escape
    // would otherwise swallow the digit that follows it.
    const scalarcase cases[] = {
        {"5", INTEGER, FORM_NUMBER, 0, {5}},
        {"\xAF" "5", INTEGER, FORM_NUMBER, 0, {-5}},
        {"2147483647", INTEGER, FORM_NUMBER, 0, {2147483647.0}},
        {"2147483648", REAL, FORM_NUMBER, 0, {2147483648.0}},
        {"-2147483648", REAL, FORM_NUMBER, 0, {-2147483648.0}},
        {"1E5", INTEGER, FORM_NUMBER, 0, {100000}},
        {"1e+5", INTEGER, FORM_NUMBER, 0, {100000}},
        {"1E10", REAL, FORM_NUMBER, 0, {1e10}},
        {"1E-5", REAL, FORM_NUMBER, 0, {1e-5}},
        {"2.5", REAL, FORM_NUMBER, 0, {2.5}},
        {".5", REAL, FORM_NUMBER, 0, {0.5}},
        {"-Inf", REAL, FORM_NUMBER, 0, {-inf}},
        {"Infinity", REAL, FORM_NUMBER, 0, {inf}},
        {"NaN", REAL, FORM_NUMBER, 0, {nan}},
        {"1i2", COMPLEX, FORM_CARTESIAN, 0, {1, 2}},
        {"#1i2", COMPLEX, FORM_NUMBER, 0, {1, 2}},
        {"#r1i2", COMPLEX, FORM_NUMBER, RMARK, {1, 2}},
        // a real after "#" is a complex number of zero imaginary part
        {"#2", COMPLEX, FORM_NUMBER, 0, {2, 0}},
        {"#r-1.5", COMPLEX, FORM_NUMBER, RMARK, {-1.5, 0}},
        {"#-inf", COMPLEX, FORM_NUMBER, 0, {-inf, 0}},
        {"#nan", COMPLEX, FORM_NUMBER, 0, {nan, 0}},
        {"#1e+20", COMPLEX, FORM_NUMBER, 0, {1e20, 0}},
        {"r1.5i-2", COMPLEX, FORM_CARTESIAN, RMARK, {1.5, -2}},
        {"Infi2", COMPLEX, FORM_CARTESIAN, 0, {inf, 2}},
        {"Infinityi2", COMPLEX, FORM_CARTESIAN, 0, {inf, 2}},
        {"1j3", QUATERNION, FORM_CARTESIAN, 0, {1, 0, 3, 0}},
        {"1k3", QUATERNION, FORM_CARTESIAN, 0, {1, 0, 0, 3}},
        {"1i2j3k4", QUATERNION, FORM_CARTESIAN, 0, {1, 2, 3, 4}},
        {"1l5", OCTONION, FORM_CARTESIAN, 0, {1, 0, 0, 0, 5, 0, 0, 0}},
        {"1i2nnan", OCTONION, FORM_CARTESIAN, 0, {1, 2, 0, 0, 0, 0, nan, 0}},
        {"d1p90", COMPLEX, FORM_POLAR, DEGREES, {0, 1}},
        {"dr1p90", COMPLEX, FORM_POLAR, DEGREES | RMARK, {0, 1}},
        {"rd1p90", COMPLEX, FORM_POLAR, DEGREES | RMARK, {0, 1}},
        {"2p0", COMPLEX, FORM_POLAR, 0, {2, 0}},
        {"1q0", QUATERNION, FORM_POLAR, 0, {1, 0, 0, 0}},
        {"0#101", ASCII, FORM_BINARY, 0, {5}},
        {"0#000000101", INTEGER, FORM_BINARY, 0, {5}},
        {"0#1|1", ASCII, FORM_BINARY, 0, {5}},
        {"`0#1000001`", ASCII, FORM_BINARY, 0, {65}},
    };
    for (const auto& c : cases) {
        std::string sentence = std::string(c.text) + " .";
        ASSERT_EQ(translate(sentence.c_str()), 2) << c.text;
        const space& cell = area[0];
        EXPECT_EQ(cell.rank, 0) << c.text;
        // The flags are compared whole and not masked, so a stray kind bit or structure bit fails
        // the row as well.
        EXPECT_EQ(cell.flags, ISSCALAR | kindbit(c.kind)) << c.text;
        EXPECT_EQ(cell.elements, 1u) << c.text;
        const element& e = first(cell);
        EXPECT_EQ(e.kind, c.kind) << c.text;
        EXPECT_EQ(e.form, c.form) << c.text;
        EXPECT_EQ(e.attributes, c.attributes) << c.text;
        // Polar rows are compared by their Cartesian parts: d1p90 has magnitude 1 and an angle of
        // 90 degrees, which gives 0 and 1. The cosine comes out as a tiny nonzero number in
        // floating point, so the comparison needs its tolerance.
        expectparts(components(e), c.parts, c.text);
    }
}

TEST_F(Fill, APolarQuaternionTakesItsAnglesInOrder) {
    // The letter r has two uses in this literal. In front it is the mark that sets RMARK, and
    // after the q part it introduces the third angle.
    ASSERT_EQ(translate("r1p2q3r4 ."), 2);
    const element& e = first(area[0]);
    EXPECT_EQ(e.kind, QUATERNION);
    EXPECT_EQ(e.form, FORM_POLAR);
    EXPECT_EQ(e.attributes, RMARK);
    double norm = 0;
    // Angles only turn the quaternion, so the sum of the squares stays the square of the
    // magnitude, here 1.
    for (double c : e.quaternion) norm += c * c;
    EXPECT_NEAR(norm, 1.0, 1e-12) << "magnitude 1";
}

TEST_F(Fill, ASignAfterADigitStartsTheNextNumber) {
    // Three cells are 1, -2 and the end. The minus is part of the second number, so no SUBTRACT
    // cell is written.
    ASSERT_EQ(translate("1-2 ."), 3);
    EXPECT_EQ(first(area[0]).value.integer, 1);
    EXPECT_EQ(first(area[1]).value.integer, -2);
    ASSERT_EQ(translate("5."), 2) << "a trailing point is the end mark";
    EXPECT_EQ(first(area[0]).value.integer, 5);
}

TEST_F(Fill, WordsThatLookLikeNumbersSplitAtTheNumber) {
    // The scanner takes the longest number it can, inf, and the remaining o becomes a variable.
    ASSERT_EQ(translate("info ."), 3);
    EXPECT_TRUE(std::isinf(first(area[0]).value.real));
    EXPECT_EQ(area[1].rank, RANK_VARIABLE);
    EXPECT_EQ(text(area[1]), "o");
    ASSERT_EQ(translate("d5 r5 ."), 3) << "a polar literal needs its first angle letter";
    EXPECT_EQ(text(area[0]), "d5");
    EXPECT_EQ(text(area[1]), "r5");
    // A minus belongs to Inf but not to NaN: -Inf is a single literal, whereas -NaN gives
    // SUBTRACT, the NaN and the end.
    ASSERT_EQ(translate("-NaN ."), 3);
    EXPECT_EQ(area[0].opcode, SUBTRACT);
}

TEST_F(Fill, OverlongBitsAreReportedAndCut) {
    std::string bits = "0#1" + std::string(32, '0') + " .";  // 33 significant digits
    ASSERT_EQ(translate(bits.c_str()), 2);
    // The first 32 digits are kept, a 1 and 31 zeros, which is 0x80000000. Keeping the last 32
    // would give 0.
    EXPECT_EQ(first(area[0]).value.integer, 0x80000000LL);
    ASSERT_EQ(translate("`0#101010101` ."), 2);
    // Of the nine digits 101010101 the first eight stay, 10101010 or 0xAA. The last eight would be
    // 0x55.
    EXPECT_EQ(first(area[0]).value.ascii, 0xAA);
    // Both messages are looked for after the second translation, so err gathers the output of the
    // two calls. Each of them still produced its value.
    EXPECT_NE(err.find("809 - the binary number is too long"), std::string::npos);
    EXPECT_NE(err.find("810 - the binary number representing a character"), std::string::npos);
}

// --------------------------------------------------------- named constants

TEST_F(Fill, NamedConstantsCarryTheirTextAsName) {
    // Eight constants and the closing cell. The sign of -#PI is part of the constant and of its
    // name, so it adds no cell.
    ASSERT_EQ(translate("#PI -#PI T F #SIN #ACOSH #LN10 #LOGe10 ."), 9);
    const struct {
        const char* name;
        uint32_t kind;
        uint16_t form;
        double value;
    } want[] = {
        {"#PI", REAL, FORM_NUMBER, 3.141592653589793},
        {"-#PI", REAL, FORM_NUMBER, -3.141592653589793},
        {"T", INTEGER, FORM_BOOLEAN, 1},
        {"F", INTEGER, FORM_BOOLEAN, 0},
        {"#SIN", INTEGER, FORM_FUNCTIONCODE, 1},
        {"#ACOSH", INTEGER, FORM_FUNCTIONCODE, -6},
        {"#LN10", REAL, FORM_NUMBER, 2.302585092994046},
        {"#LOGe10", REAL, FORM_NUMBER, 2.302585092994046},
    };
    for (int i = 0; i < 8; i++) {
        const element& e = first(area[i]);
        EXPECT_EQ(area[i].flags, ISSCALAR | kindbit(want[i].kind)) << want[i].name;
        EXPECT_EQ(e.kind, want[i].kind) << want[i].name;
        EXPECT_EQ(e.form, want[i].form) << want[i].name;
        EXPECT_EQ(e.attributes, NAMED) << want[i].name;
        EXPECT_STREQ(e.name, want[i].name);
        // The values are compared exactly, which holds because each constant must be the very
        // double that its decimal text here denotes.
        EXPECT_EQ(components(e)[0], want[i].value) << want[i].name;
    }
}

TEST_F(Fill, NilIsTheEmptyVector) {
    ASSERT_EQ(translate("#NIL ."), 2);
    EXPECT_EQ(area[0].rank, 1);
    // No kind bit is set, which distinguishes #NIL from the literal (), whose flags include
    // HASINTEGER. The shape still exists and holds one axis of 0, while there is no data block at
    // all.
    EXPECT_EQ(area[0].flags, ISVECTOR | ISEMPTY);
    EXPECT_EQ(area[0].shape_pointer[0].value.integer, 0);
    EXPECT_EQ(area[0].data_pointer, nullptr);
    EXPECT_EQ(area[0].depth, 0);
}

TEST_F(Fill, ATruthValueFollowedByALetterIsAName) {
    ASSERT_EQ(translate("Tx ."), 2);
    EXPECT_EQ(area[0].rank, RANK_VARIABLE);
    EXPECT_EQ(text(area[0]), "Tx");
}

// ----------------------------------------------------------------- strings

std::string characters(const space& v) {
    // Precondition: the elements are characters, since value.ascii is read without a look at the
    // kind. An empty vector returns "" without touching its null data_pointer.
    std::string s;
    for (uint32_t i = 0; i < v.elements; i++) s += static_cast<char>(v.data_pointer[i].value.ascii);
    return s;
}

TEST_F(Fill, StringsAreCharacterVectorsScalarsOrEmpty) {
    // A doubled quote inside a string stands for one quote. So '''' holds a single character and
    // becomes a scalar like 'a', '' holds none and stays an empty vector, and 'it''s' has four
    // characters.
    ASSERT_EQ(translate("'abc' 'a' '' '''' 'it''s' ."), 6);
    EXPECT_EQ(area[0].flags, ISVECTOR | HASASCII);
    EXPECT_EQ(area[0].shape_pointer[0].value.integer, 3);
    EXPECT_EQ(characters(area[0]), "abc");
    EXPECT_EQ(area[1].rank, 0);
    EXPECT_EQ(area[1].flags, ISSCALAR | HASASCII);
    // A one-character string has rank 0 and therefore no shape. Code that handles strings cannot
    // count on a shape_pointer.
    EXPECT_EQ(area[1].shape_pointer, nullptr);
    EXPECT_EQ(first(area[1]).value.ascii, 'a');
    EXPECT_EQ(area[2].flags, ISVECTOR | HASASCII | ISEMPTY);
    EXPECT_EQ(area[2].data_pointer, nullptr);
    EXPECT_EQ(first(area[3]).value.ascii, '\'');
    EXPECT_EQ(characters(area[4]), "it's");
}

TEST_F(Fill, AStringEchoesADoubleQuoteAndTakesBitCharacters) {
    ASSERT_EQ(translate("'a\"b`0#1000011`' ."), 2);
    // The bits 1000011 are 67, the letter C. The double quote went to the output, so three
    // characters remain, and the form of the third records that it was written in bits.
    EXPECT_EQ(characters(area[0]), "abC");
    EXPECT_EQ(area[0].data_pointer[2].form, FORM_BINARY);
    EXPECT_EQ(area[0].data_pointer[0].form, 0);
    EXPECT_EQ(out, "\"") << "the double quote is echoed, not added";
}

// ---------------------------------------------------------- vector literals

TEST_F(Fill, VectorLiteralsCollectTheirKinds) {
    ASSERT_EQ(translate("(1 2.5) (1 2) () (7) (`0#101` 0#101 0#000000101 #1i2 1i2 #2) ."), 6);
    // COMPLEXED says that kinds are mixed, not that a complex number is present; that is
    // HASCOMPLEX. Here an integer and a real are enough to set it.
    EXPECT_EQ(area[0].flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    EXPECT_EQ(area[0].depth, 1);
    EXPECT_EQ(area[1].flags, ISVECTOR | HASINTEGER);
    EXPECT_EQ(area[2].flags, ISVECTOR | ISEMPTY | HASINTEGER);
    EXPECT_EQ(area[2].shape_pointer[0].value.integer, 0);
    EXPECT_EQ(area[3].flags, ISVECTOR | ISONEELEMENT | HASINTEGER);
    const space& mixed = area[4];
    // Six elements of three kinds: one character, two integers and three complex numbers, the last
    // of these written #2.
    EXPECT_EQ(mixed.flags, ISVECTOR | HASASCII | HASINTEGER | HASCOMPLEX | COMPLEXED);
    // bare bits in a vector are an integer however few digits are written;
    // the backquoted bit character is a character
    EXPECT_EQ(mixed.data_pointer[0].kind, ASCII);
    EXPECT_EQ(mixed.data_pointer[0].value.ascii, 5);
    // Standing alone, 0#101 is an ASCII scalar. The same text inside a vector has to become an
    // INTEGER.
    for (int i : {1, 2}) {
        EXPECT_EQ(mixed.data_pointer[i].kind, INTEGER);
        EXPECT_EQ(mixed.data_pointer[i].value.integer, 5);
    }
    for (int i : {0, 1, 2}) EXPECT_EQ(mixed.data_pointer[i].form, FORM_BINARY);
    EXPECT_EQ(mixed.data_pointer[3].form, FORM_NUMBER);
    EXPECT_EQ(mixed.data_pointer[4].form, FORM_CARTESIAN);
    // a real after "#" is a complex number
    EXPECT_EQ(mixed.data_pointer[5].kind, COMPLEX);
    EXPECT_EQ(mixed.data_pointer[5].form, FORM_NUMBER);
    EXPECT_EQ(mixed.data_pointer[5].value.complex_[0], 2);
    EXPECT_EQ(mixed.data_pointer[5].value.complex_[1], 0);
}

// The numbers of a vector literal that are read as their bytes come, and
// the texts that only look like them, give what the scanner's rules give
// the same text standing alone, in a text and in a file alike: each token
// stands between blanks in the literal, and with the blank after it at the
// end of what a read of the file takes.
const char* const literaltokens[] = {
    "5", "-7", "\xAF" "7", "007", "-0", "2147483647", "-2147483647", "2147483648",
    "99999999999999999999", "1e5", "1e+5", "1E5", "12e-2", "1e\xAF" "2", "1.5", ".5", "-.5",
    "0.1", "-0.0", "0.30000000000000004", "123456789012345678901234567890.5", "1.7976931348623157e308",
    "1e400", "4.9e-324", "1e-400", "9007199254740993", "900719925474099.3",
    "999999999999999999", "0.99999999999999999", "0.1000000000000000055511151231257827", "Inf", "-inf",
    "Infinity", "nan", "NaN", "1e5i2", "1i2", "#1i2", "r1i2", "#r1.5i-2.5e-3", "\xAF" "1i\xAF" "2",
    "-0i-0.0", "1.5i0.30000000000000004", "12345.5i0.25", "1i2j3", "1i2l3", "1p2",
    "d1p2", "#1", "`0#01000001`", "T", "#PI", "'a'",
};

// Checks the element in a literal against the token read alone.
class LiteralTokens : public Fill {
  protected:
    // readalone fills these three members and expectat compares against them later, after other
    // reads have reused the area. The name and the parts are therefore copied out at once, and of
    // the saved element only kind, form and attributes are used afterwards.
    element expected{};
    std::string name;
    std::vector<double> parts;

    void readalone(const char* token) {
        std::string alone = std::string(token) + " .";
        ASSERT_EQ(translate(alone.c_str()), 2);
        expected = first(area[0]);
        // The name member is read only when NAMED is set, and expectat follows the same rule.
        name = expected.attributes & NAMED ? std::string(expected.name) : "";
        parts = partsof(expected);
    }
    void readfile(const std::string& literal, int buffer) {
        FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        // The standard allows setvbuf only before any other operation on the stream, so it has to
        // come ahead of the write.
        std::setvbuf(stream, nullptr, _IOFBF, static_cast<size_t>(buffer));
        std::fwrite(literal.data(), 1, literal.size(), stream);
        // A stream that has been written to needs a positioning call before it may be read. The
        // rewind provides it and returns to the start of the literal.
        std::rewind(stream);
        release();
        cells = fill(area, names, quads, stream, nullptr, 0);
        std::fclose(stream);
    }
    // Compares element number at of a literal that must hold count elements with what readalone
    // saved.
    void expectat(uint32_t at, uint32_t count) {
        // cells is set by readfile and by translate alike, so this check serves both sources. Two
        // cells mean one literal and the end, with nothing spilled out of the vector.
        ASSERT_EQ(cells, 2);
        ASSERT_EQ(area[0].elements, count);
        const element& got = area[0].data_pointer[at];
        EXPECT_EQ(got.kind, expected.kind);
        EXPECT_EQ(got.form, expected.form);
        EXPECT_EQ(got.attributes, expected.attributes);
        EXPECT_TRUE(sameparts(partsof(got), parts));
        if (got.attributes & NAMED) {
            EXPECT_EQ(std::string(got.name), name);
        }
    }
};

TEST_F(LiteralTokens, ALiteralsNumbersAreWhatTheScannerReads) {
    for (const char* token : literaltokens) {
        SCOPED_TRACE(token);
        readalone(token);
        // The token is element 1 of 3. The zeros around it reveal a token that reads too much or
        // too little, because the element count would change.
        std::string literal = std::string("( 0 ") + token + " 0 ) .";
        for (bool file : {false, true}) {
            SCOPED_TRACE(file ? "file" : "text");
            if (file)
                readfile(literal, BUFSIZ);
            else
                translate(literal.c_str());
            expectat(1, 3);
        }
    }
}

// A file is read in place from its stream's buffer: a token that the end of
// the buffer cuts, or that a closing parenthesis ends right after it, or one
// long literal of them, reads as the token alone.
TEST_F(LiteralTokens, AFilesNumbersReadAsTheScannerReadsThemWhereverItsBufferEnds) {
    constexpr int BUFFER = 64;  // a few tokens a buffer, so that every cut is met
    for (const char* token : literaltokens) {
        SCOPED_TRACE(token);
        readalone(token);
        // The text before the token is 12 bytes plus shift, so over the 64 shifts the token starts
        // once at each offset modulo BUFFER, from 12 to 63 and then from 0 to 11.
        for (int shift = 0; shift < BUFFER; shift++) {
            SCOPED_TRACE(shift);
            std::string before = "( 0 0 0 0 0 " + std::string(static_cast<size_t>(shift), ' ');
            for (const char* after : {" 0 ) .", ") ."}) {
                readfile(before + token + after, BUFFER);
                // Five zeros precede the token, so its index is 5. The first ending adds another
                // zero, for 7 elements, and the second closes directly after the token, for 6.
                expectat(5, after[0] == ' ' ? 7 : 6);
            }
        }
        std::string many = "(";
        for (int i = 0; i < 200; i++) many += std::string(" ") + token;
        readfile(many + " ) .", BUFFER);
        // A sample is compared, elements 0, 37, 74 and so on up to 185, while expectat checks the
        // total of 200 each time.
        for (uint32_t i = 0; i < 200; i += 37) expectat(i, 200);
    }
}

// A literal that grows large takes the largest cached mapping that the
// rest of its source could fill (a byte and a blank an element), in a file
// and in a text: one smaller than the literal, which it then grows past;
// one larger, which it keeps whole, or gives back in part when it came to
// less than half of it; none beyond that bound. Its numbers read as ever.
TEST_F(LiteralTokens, ALargeLiteralTakesACachedMappingWithinWhatItsSourceCouldFill) {
    constexpr uint32_t COUNT = 100000;  // 4 MB of elements in 900 KB of text
    constexpr size_t MiB = size_t{1} << 20;
    std::string literal = "(";
    // The numbers run from 100001.5 to 200000.5, so each takes nine bytes with its blank and the
    // source length is the same on each run.
    for (uint32_t i = 0; i < COUNT; i++) literal += ' ' + std::to_string(100001 + i) + ".5";
    literal += " ) .";
    size_t used = COUNT * sizeof(element);
    struct cachedcase {
        size_t mapping;  // 0: none
        bool taken;
    };
    // The elements need 4,000,000 bytes. 3 MiB is too small and is outgrown. 6 MiB is more than
    // half used and stays whole. 12 MiB is less than half used and is cut. The source of about
    // 900,000 bytes could fill at most 450,000 elements, some 18 MB, so 32 MiB is out of bounds.
    for (cachedcase c : {cachedcase{0, false}, cachedcase{3 * MiB, true}, cachedcase{6 * MiB, true},
                         cachedcase{12 * MiB, true}, cachedcase{32 * MiB, false}})
        for (bool file : {true, false}) {
            SCOPED_TRACE(std::to_string(c.mapping) + (file ? " file" : " text"));
            release();  // the last literal's mapping is cached no more
            releaseblockcache();
            if (c.mapping) {
                // The header size is subtracted so that header and payload together make exactly
                // the wanted mapping. Dropping the block at once puts it in the cache for the
                // literal to find.
                void* block = newblock(c.mapping - sizeof(block_header));
                drop(block);
            }
            if (file)
                readfile(literal, BUFSIZ);
            else
                translate(literal.c_str());
            ASSERT_EQ(cells, 2);
            ASSERT_EQ(area[0].elements, COUNT);
            // A mapping that was refused is still the one block in the cache. One that was taken
            // leaves the cache empty, even if the literal outgrew it.
            EXPECT_EQ(blockcache().blocks, c.mapping && !c.taken ? 1 : 0);
            uint64_t length = header_of(area[0].data_pointer)->length;
            EXPECT_GE(length, used);
            // The block may not exceed twice what the elements use. That is the rule behind
            // cutting the 12 MiB mapping, while 6 MiB lies below the 8,000,000 byte limit.
            EXPECT_LE(length, 2 * used);
            if (c.mapping == 6 * MiB) {
                EXPECT_EQ(length, c.mapping - sizeof(block_header));
            }
            uint32_t wrong = 0;
            for (uint32_t i = 0; i < COUNT; i++) {
                const element& e = area[0].data_pointer[i];
                // Each of these values is exact in a double, so they are compared with no
                // tolerance. Mismatches are summed so that a failure prints one line and not up to
                // 100,000.
                wrong += e.kind != REAL || e.value.real != 100001 + i + 0.5;
            }
            EXPECT_EQ(wrong, 0u);
        }
    // The order matters: releasing the literal can put its mapping in the cache, so the cache is
    // emptied after it and the following tests start without one.
    release();
    releaseblockcache();
}

TEST_F(Fill, NestedVectorsAreSubarraysWithTheirOwnDepth) {
    ASSERT_EQ(translate("(1 (2 3) 4) ((1 (2)) 3) ."), 3);
    const space& v = area[0];
    EXPECT_EQ(v.elements, 3u);
    // COMPLEXED is absent, since a subarray next to integers does not count as a second kind.
    EXPECT_EQ(v.flags, ISVECTOR | HASINTEGER | STRUCTURED | ISSTRUCTURE);
    EXPECT_EQ(v.depth, 2);
    ASSERT_EQ(v.data_pointer[1].kind, SUBARRAY);
    EXPECT_EQ(v.data_pointer[1].value.subarray->elements, 2u);
    const space& deep = area[1];
    // The depth grows from the inside: (2) is 1, (1 (2)) is 2 and the whole is 3.
    EXPECT_EQ(deep.depth, 3);
    EXPECT_EQ(deep.data_pointer[0].value.subarray->depth, 2) << "the middle level is two deep";
}

TEST_F(Fill, InsideAVectorQuotedTextsAreCharactersOrNestedStrings) {
    // Inside a vector three quotes in a row are one quote character, where a string standing alone
    // needs four. A double quote between quotes is a character here too and is not echoed.
    ASSERT_EQ(translate("('a' 'bc' '' ''' x '\"') ."), 2);
    const space& v = area[0];
    ASSERT_EQ(v.elements, 5u);
    EXPECT_EQ(v.data_pointer[0].kind, ASCII);
    EXPECT_EQ(v.data_pointer[1].kind, SUBARRAY);
    EXPECT_EQ(characters(*v.data_pointer[1].value.subarray), "bc");
    // An empty string is a nested vector and not a character, so the test reaches its flags
    // through the subarray.
    EXPECT_TRUE(v.data_pointer[2].value.subarray->flags & ISEMPTY);
    EXPECT_EQ(v.data_pointer[3].value.ascii, '\'');
    EXPECT_EQ(v.data_pointer[4].value.ascii, '"');
    // The level has STRUCTURED but not ISSTRUCTURE, whereas (1 (2 3) 4) has both. The values
    // nested here are strings.
    EXPECT_EQ(v.flags, ISVECTOR | HASASCII | STRUCTURED);
    EXPECT_EQ(out, "x") << "a letter that starts no element is echoed and skipped";
}

// Every pair of the kinds a literal writes, at the top level and one and two
// levels down: a level holds the kind bits of its elements, STRUCTURED when
// one is a subarray, and COMPLEXED when two of its elements are of two of
// the seven kinds.
TEST_F(Fill, EveryPairOfLiteralKindsGivesItsLevelTheFlagsOfTheRule) {
    struct written {
        const char* text;
        uint32_t kind;
    };
    const written kinds[] = {{"'a'", ASCII},           {"7", INTEGER},
                             {"2.5", REAL},            {"1i2", COMPLEX},
                             {"1i2j3k4", QUATERNION},  {"1i2j3k4l5m6n7o8", OCTONION},
                             {"(1 2)", SUBARRAY}};
    // A subarray has no kind bit at its level, so STRUCTURED takes that place. The braces give
    // both branches the type uint32_t.
    auto flagsof = [](uint32_t kind) { return kind == SUBARRAY ? uint32_t{STRUCTURED} : kindbit(kind); };
    for (const written& a : kinds)
        for (const written& b : kinds)
            for (int depth = 0; depth <= 2; depth++) {
                std::string pair = std::string(a.text) + " " + b.text;
                std::string text = "(" + pair + ")";
                // Each round makes the text so far the first element of a new vector. At depth 1
                // the pair 7 2.5 is written ((7 2.5) 0), and following element 0 once leads back
                // to the pair.
                for (int d = 0; d < depth; d++) text = "(" + text + " 0)";
                SCOPED_TRACE(text);
                ASSERT_EQ(translate((text + " .").c_str()), 2);
                const space* level = &area[0];
                for (int d = 0; d < depth; d++) level = level->data_pointer[0].value.subarray;
                bool twokinds = a.kind != b.kind && a.kind != SUBARRAY && b.kind != SUBARRAY;
                uint32_t expected = flagsof(a.kind) | flagsof(b.kind) | (twokinds ? uint32_t{COMPLEXED} : 0);
                // Other flags, such as ISVECTOR and ISSTRUCTURE, are masked out, since the rule
                // under test does not cover them.
                EXPECT_EQ(level->flags & (KINDBITS | STRUCTURED | COMPLEXED), expected);
                EXPECT_EQ(err, "");
            }
}

// The printer writes polar elements of a vector in their polar form; they
// read back as the elements they were.
TEST_F(Fill, PolarLiteralsAreVectorElementsToo) {
    ASSERT_EQ(translate("(d1p90 2 r1p2q3r4 rd2p0) ."), 2);
    const space& v = area[0];
    ASSERT_EQ(v.elements, 4u);
    // d1p90 and rd2p0 are complex, 2 is an integer and r1p2q3r4 is a quaternion: three kinds,
    // hence COMPLEXED.
    EXPECT_EQ(v.flags, ISVECTOR | HASINTEGER | HASCOMPLEX | HASQUATERNION | COMPLEXED);
    const element* e = v.data_pointer;
    EXPECT_EQ(e[0].kind, COMPLEX);
    EXPECT_EQ(e[0].form, FORM_POLAR);
    EXPECT_EQ(e[0].attributes, DEGREES);
    expectparts(components(e[0]), {0, 1}, "d1p90");
    EXPECT_EQ(e[1].kind, INTEGER);
    EXPECT_EQ(e[2].kind, QUATERNION);
    EXPECT_EQ(e[2].form, FORM_POLAR);
    EXPECT_EQ(e[2].attributes, RMARK);
    EXPECT_EQ(e[3].attributes, DEGREES | RMARK);
    expectparts(components(e[3]), {2, 0}, "rd2p0");
    // A letter that starts no element would be echoed, so an empty output shows that the leading d
    // and r were taken as part of their numbers.
    EXPECT_EQ(out, "");
}

TEST_F(Fill, NamedConstantsInAVectorAreNamedElements) {
    ASSERT_EQ(translate("(1 #PI T) ."), 2);
    const space& v = area[0];
    // T is an INTEGER whose form is FORM_BOOLEAN, so it adds no kind of its own. The mixture comes
    // from the real #PI.
    EXPECT_EQ(v.flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    EXPECT_STREQ(v.data_pointer[1].name, "#PI");
    EXPECT_EQ(v.data_pointer[2].form, FORM_BOOLEAN);
    EXPECT_EQ(v.data_pointer[2].attributes, NAMED);
}

TEST_F(Fill, ABackquotedParenthesisEnclosesTheVectorInAScalar) {
    ASSERT_EQ(translate("`(1 2)` ."), 2);
    const space& s = area[0];
    EXPECT_EQ(s.rank, 0);
    EXPECT_EQ(s.flags, ISSCALAR | STRUCTURED | ISSTRUCTURE);
    // The depth stays 0 although a vector is held. The form written with "`<" gives 2 for the same
    // content.
    EXPECT_EQ(s.depth, 0);
    ASSERT_EQ(first(s).kind, SUBARRAY);
    EXPECT_EQ(first(s).value.subarray->elements, 2u);
}

// "`<" and "`{" hold one element, or else a list read as a vector: the
// scalar of that element, as FIRST makes it, and the atom of the value it
// stands for, as ATOM makes it. Inside a vector literal each of the three
// backquoted forms is a subarray holding its value. A closing text of
// another kind of level is echoed and skipped.
TEST_F(Fill, EnclosuresReadAsTheValuesTheirInstructionsMake) {
    constexpr uint32_t ENCLOSED = ISSCALAR | STRUCTURED | ISSTRUCTURE;
    const struct {
        const char* text;
        int32_t rank;
        uint32_t flags;
        int16_t depth;
        // The columns from here on describe the value behind the first element. With -1 that
        // element is a plain one, as in "`< 5 >`", which is simply the scalar 5, and the loop
        // stops before following a subarray.
        int32_t heldrank;  // of the value held by the first element; -1 for none
        int16_t helddepth;
        uint32_t heldelements;
        const char* echo;
    } cases[] = {
        {"`< (1 2) >` .", 0, ENCLOSED, 2, 1, 1, 2, ""},
        {"`< 'ab' >` .", 0, ENCLOSED, 2, 1, 1, 2, ""},
        {"`< (1 2 3 4)[2 2] >` .", 0, ENCLOSED, 2, 2, 1, 4, " "},
        {"`< () >` .", 0, ENCLOSED, 2, 1, 1, 0, ""},
        {"`< 5 >` .", 0, ISSCALAR | HASINTEGER, 0, -1, 0, 0, ""},
        {"`< 1 2 >` .", 0, ENCLOSED, 2, 1, 1, 2, ""},
        {"`< `< (1 2) >` >` .", 0, ENCLOSED, 3, 0, 2, 1, ""},
        {"`< `(1 2)` >` .", 0, ENCLOSED, 3, 0, 0, 1, ""},
        {"`{ (1 2) }` .", 1, ENCLOSED, 2, 1, 1, 2, ""},
        {"`{ 5 }` .", 1, ENCLOSED, 1, 0, 0, 1, ""},
        {"`{ 'a' }` .", 1, ENCLOSED, 1, 0, 0, 1, ""},
        {"`{ `{ 5 }` }` .", 1, ENCLOSED, 2, 1, 1, 1, ""},
        {"`{ `< 5 >` }` .", 1, ENCLOSED, 1, 0, 0, 1, ""},
        {"(`< 5 >` 6) .", 1, ISVECTOR | STRUCTURED | ISSTRUCTURE | HASINTEGER, 1, 0, 0, 1, ""},
        {"(`(1 2)` 6) .", 1, ISVECTOR | STRUCTURED | ISSTRUCTURE | HASINTEGER, 3, 0, 0, 1, ""},
        {"(`{ 5 }`) .", 1, ISVECTOR | ISONEELEMENT | STRUCTURED | ISSTRUCTURE, 2, 1, 1, 1, ""},
        {"`< 5 ) 6 >` .", 0, ENCLOSED, 2, 1, 1, 2, ")"},
        {"(1 >` 2 }` 3) .", 1, ISVECTOR | HASINTEGER, 1, -1, 0, 0, ">`}`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The output gathers over calls, so it is cleared for each row before the echo is
        // compared.
        out.clear();
        ASSERT_EQ(translate(c.text), 2);
        const space& v = area[0];
        EXPECT_EQ(v.rank, c.rank);
        EXPECT_EQ(v.flags, c.flags);
        EXPECT_EQ(v.depth, c.depth);
        EXPECT_EQ(out, c.echo);
        // The atom is the case that combines rank 1 with ISSCALAR. It needs a shape in spite of
        // that flag, with a single axis of length 1.
        if (c.rank == 1 && (c.flags & ISSCALAR)) {
            EXPECT_EQ(v.shape_pointer[0].value.integer, 1);
        }
        if (c.heldrank < 0) continue;
        ASSERT_EQ(first(v).kind, SUBARRAY);
        const space& held = *first(v).value.subarray;
        EXPECT_EQ(held.rank, c.heldrank);
        EXPECT_EQ(held.depth, c.helddepth);
        EXPECT_EQ(held.elements, c.heldelements);
    }
}

// A name that begins as a real after "#" does stays a name; a named
// constant stays the constant.
TEST_F(Fill, AHashRealNeedsItsTrailingContext) {
    // #2x and #1_PIx are variables because a letter follows the digits or the constant. #2PI is a
    // known constant, so it is REAL and not the complex number that #2 would be.
    ASSERT_EQ(translate("#2x #2PI #1_PIx ."), 4);
    EXPECT_EQ(area[0].rank, RANK_VARIABLE);
    EXPECT_EQ(first(area[1]).kind, REAL);
    EXPECT_EQ(area[2].rank, RANK_VARIABLE);
}

TEST_F(Fill, AnIndexListReshapesTheLiteral) {
    ASSERT_EQ(translate("(1 2 3 4 5 6)[2 3] 'abcdef'[3 2] (1 (1 2 3 4)[2 2]) ."), 4);
    EXPECT_EQ(area[0].flags, ISARRAY | HASINTEGER);
    EXPECT_EQ(area[0].rank, 2);
    EXPECT_EQ(area[0].elements, 6u);
    EXPECT_EQ(characters(area[1]), "abcdef");
    EXPECT_EQ(area[1].shape_pointer[0].value.integer, 3);
    const space& inner = *area[2].data_pointer[1].value.subarray;
    EXPECT_EQ(inner.rank, 2) << "inside a vector the reshaped value is the next element";
    // The two outer index lists contain blanks as well and echo nothing, so the single blank comes
    // from the list inside the vector.
    EXPECT_EQ(out, " ") << "the inner index list echoes its blanks";
    ASSERT_EQ(translate("(1 2)[99999999999 3] ."), 2);
    EXPECT_NE(err.find("1100 - A shape of an object can not be so big."), std::string::npos);
    // Without the first axis the list is just [3], and the two elements are reshaped into three.
    EXPECT_EQ(area[0].elements, 3u) << "the axis too big is left out";
}

// An axis is digits: a point is no part of it and separates two axes, and
// is echoed. An exponent that makes no whole number is refused as RESHAPE
// refuses it, and the literal stays as it was closed.
TEST_F(Fill, AnIndexListReadsDigitsOnly) {
    // Split at the point, [2.5] is 2 by 5, or 10 elements, and [.5 8] is 5 by 8, or 40. [2.0 2]
    // has the axes 2, 0 and 2, so its rank is 3 and it holds nothing. 2E0 is the whole number 2,
    // but 4E-1 is 0.4 and is refused.
    const struct {
        const char* text;
        int32_t rank;
        uint32_t elements;
        const char* echo;
        bool refused;
    } cases[] = {
        {"(1 2 3 4)[2.5] .", 2, 10, ".", false},
        {"(1 2 3 4)[.5 8] .", 2, 40, ".", false},
        {"'abcd'[2.0 2] .", 3, 0, ".", false},
        {"(1 2 3 4)[2 2E0] .", 2, 4, "", false},
        {"(1 2 3 4)[4E-1] .", 1, 4, "", true},
        {"(1 2 3 4)[\xAF" "2.5] .", 1, 4, ".", true},
    };
    for (const auto& c : cases) {
        err.clear();
        out.clear();
        ASSERT_EQ(translate(c.text), 2) << c.text;
        EXPECT_EQ(area[0].rank, c.rank) << c.text;
        EXPECT_EQ(area[0].elements, c.elements) << c.text;
        EXPECT_EQ(out, c.echo) << c.text;
        // The comparison works both ways: a refused row must give the message and an accepted row
        // must not. That is why err is cleared for each row.
        EXPECT_EQ(err.find("113 - right argument to reshape") != std::string::npos, c.refused)
            << c.text;
    }
    ASSERT_EQ(translate("((1 2 3 4)[2.5] 5) ."), 2);
    EXPECT_EQ(area[0].data_pointer[0].value.subarray->rank, 2) << "inside a vector too";
}

// A refused index list leaves the literal as its closing made it.
TEST_F(Fill, ARefusedIndexListKeepsTheClosedLiteral) {
    // The first list is refused for its negative axis, the second because an empty string has no
    // element to fill two places. Both values stay in their cells, which with the end makes three.
    ASSERT_EQ(translate("(1 2)[\xAF" "1] ''[2] ."), 3);
    EXPECT_EQ(area[0].rank, 1);
    EXPECT_EQ(area[0].flags, ISVECTOR | HASINTEGER);
    EXPECT_EQ(area[0].shape_pointer[0].value.integer, 2);
    EXPECT_EQ(area[1].flags, ISVECTOR | HASASCII | ISEMPTY);
    EXPECT_NE(err.find("113 - right argument to reshape must contain only zero or positive"),
              std::string::npos);
    EXPECT_NE(err.find("11 - can't reshape something from nothing."), std::string::npos);
}

TEST_F(Fill, AnEmptyIndexListFinishesTheVectorAndWritesANoop) {
    // The cells are the vector, the NOOP for the empty list, the 3 and the end. The NOOP follows
    // the vector because the vector was finished first.
    ASSERT_EQ(translate("(1 2)[] 3 ."), 4);
    EXPECT_EQ(area[0].flags, ISVECTOR | HASINTEGER);
    EXPECT_EQ(area[1].opcode, NOOP);
    EXPECT_EQ(text(area[1]), ")[]");
    EXPECT_EQ(first(area[2]).value.integer, 3);
    ASSERT_EQ(translate("(1 (2)[] 3) ."), 3);
    // Here the NOOP comes first: the enclosing vector gets its cell only when it closes, and by
    // then the empty list inside it has already been written.
    EXPECT_EQ(area[0].opcode, NOOP);
    EXPECT_EQ(area[1].elements, 3u) << "the enclosing vector goes on";
}

TEST_F(Fill, DeepNestingIsReadWhole) {
    std::string deep(300, '(');
    deep += "1" + std::string(300, ')') + " 2 .";
    ASSERT_EQ(translate(deep.c_str()), 3);
    // Each of the 300 parentheses adds one level, down to the 1 in the middle. The 2 behind them
    // shows that reading continued at the right place.
    EXPECT_EQ(area[0].depth, 300);
    EXPECT_EQ(first(area[1]).value.integer, 2);
    EXPECT_EQ(err, "");
}

// ---------------------------------------------------------- shown comments

TEST_F(Fill, AShownCommentIsANoopWithItsText) {
    // A byte 0xBC opens a comment just as a double quote does, and here a double quote closes it.
    // The four cells are a NOOP, the 1, another NOOP and the end.
    ASSERT_EQ(translate("\"a comment\" 1 \xBC" "two\" ."), 4);
    EXPECT_EQ(area[0].rank, RANK_OPERATOR);
    EXPECT_EQ(area[0].opcode, NOOP);
    EXPECT_EQ(area[0].second, 216);
    EXPECT_EQ(text(area[0]), "a comment");
    EXPECT_EQ(text(area[2]), "two");
}

TEST_F(Fill, AnUnclosedCommentIsEchoedAndDropped) {
    // The newline does not end the comment, so the comment runs on to the end of the input. Its
    // text goes to the output with the newline in it, and the cells are 1, the NOOP of "ok", 2,
    // ENDPROCESS and the end.
    ASSERT_EQ(translate("1 \"ok\" 2 \"abc\nd"), 5);
    EXPECT_EQ(text(area[1]), "ok");
    EXPECT_EQ(area[3].opcode, ENDPROCESS);
    EXPECT_EQ(out, "abc\nd");
}

// The input ending right after a 0xBC closes the comment; anywhere else a
// 0xBC is part of it.
TEST_F(Fill, A0xBCClosesACommentOnlyAtTheEndOfTheInput) {
    // The comment gets its NOOP without the closing byte in its text. The input has no end mark,
    // so ENDPROCESS and the end follow.
    ASSERT_EQ(translate("1 \"ab\xBC"), 4);
    EXPECT_EQ(area[1].opcode, NOOP);
    EXPECT_EQ(text(area[1]), "ab");
    // The literal is split after \xBC because b is a hex digit and would otherwise be taken into
    // the escape.
    ASSERT_EQ(translate("1 \"a\xBC" "b\" 2 ."), 4);
    EXPECT_EQ(text(area[1]), "a\xBC" "b");
    EXPECT_EQ(out, "");
    ASSERT_EQ(translate("1 \"a\xBC" "b"), 3) << "unclosed: dropped";
    EXPECT_EQ(area[1].opcode, ENDPROCESS);
    EXPECT_EQ(out, "a\xBC" "b");
}

}  // namespace
