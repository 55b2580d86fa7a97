// The version and internals texts and the flag and descriptor dumps.
#include <gtest/gtest.h>

#include <string>

#include "tavrin/system.h"
#include "test_values.h"

namespace {

// Compares diagnostic output with fixed texts: the version, the build description, layout sizes
// and number limits, flag names, reference counts and dumps of values and cells. Counted strings
// pass through taken, which copies the text, checks that the caller holds the only reference and
// releases it. Output written to a stream is collected by printed. Values built by hand are
// released block by block in the test that made them.
std::string taken(char* counted) {
    std::string text = counted;
    EXPECT_EQ(refr(counted), 1) << "a new counted string for the caller";
    drop(counted);
    return text;
}

TEST(Version, NamesTheProgramAndItsBuild) {
    EXPECT_EQ(taken(version()),
              "\n\n-- Tavrin 0.8 version n0.0 smp0.7 [build 4] 64-bit --\n\n"
              "An interactive interpreter for a stack-based array language.\n\n");
}

TEST(Version, BuildDescriptionHasPlatformTimeAndCommand) {
    std::string text = taken(system_architecture());
    size_t at = text.find(" at ");
    size_t with = text.find(" with\n ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(with, std::string::npos);
    EXPECT_LT(at, with);
    // The search starts at " with", so the option must stand in the command part and not in the
    // platform or time before it.
    EXPECT_NE(text.find("-std=c++20", with), std::string::npos);
}

TEST(Internals, ReportsTheLayoutSizesAndNumberLimits) {
    // The sizes are literal, so a change to the element layout must be carried over here. They
    // assume a platform whose unsigned long has 8 bytes. The greatest INTEGER is 2^31 - 1 although
    // an integer occupies 8 bytes; the greatest integer REAL is 2^53 - 1, and eps is 2^-53.
    EXPECT_EQ(printed([](FILE* f) { internals(f); }),
              "Structure sizes:\n\n"
              "\t data element (common size): 48\n"
              "\t ascii: 24\n"
              "\t unicode: 24\n"
              "\t integer: 24\n"
              "\t real: 24\n"
              "\t complex: 32\n"
              "\t quaternion: 40\n"
              "\t octonion: 88\n"
              "\t file: 40\n"
              "\t continuation: 40\n"
              "\t subarray: 24\n"
              "\t filler: 16\n"
              "\nIndividual element sizes (precisions):\n\n"
              "\t character: 1\n"
              "\t integer: 8\n"
              "\t real: 8\n"
              "\t complex: 16\n"
              "\t quaternion: 32\n"
              "\t octonion: 64\n"
              "\n"
              "Computer internal integer sizes:\n\n"
              "\t unsigned char: 1\n"
              "\t unsigned short int: 2\n"
              "\t unsigned int: 4\n"
              "\t unsigned long int: 8\n"
              "\n(All sizes are in bytes.)\n"
              "\n"
              "Computer implementation precision data:\n\n"
              "\tGreatest INTEGER value = 2147483647\n\n"
              "\tGreatest integer REAL value = 9007199254740991\n"
              "\tREAL value precision = 1e-15\n"
              "\t\tprecision in decimal numbers = 15.59 digits\n"
              "\t\teps = 1.11022e-16\n"
              "\t\tomega = 1.79769e+308\n"
              "\n\n");
}

TEST(DetailType, NamesTheBitsInTheirDumpOrder) {
    struct flagcase {
        uint32_t flags;
        const char* names;
    };
    // CONDITIONAL prints YES or NO after its name depending on the YES bit, while YES without
    // CONDITIONAL prints no name. Only a zero word prints END. The later rows combine their flags
    // in another order than the names, because the output order is fixed by detail_type.
    const flagcase cases[] = {
        {0, "  END\n"},
        {ISSCALAR | HASINTEGER, "  HASINTEGER ISSCALAR\n"},
        {CONDITIONAL, "  CONDITIONAL NO\n"},
        {YES, " \n"},
        {ISOPERATOR | CONDITIONAL | YES | GLOBALCHANGE | GLOBAL | COMPLEXED | ISVARIABLE,
         "  ISVARIABLE COMPLEXED GLOBAL GLOBALCHANGE CONDITIONAL YES ISOPERATOR\n"},
        {LEFTSCALAR | SAMERANK | ISPROBABLE | HASFILE | ISEMPTY | ISSTRUCTURE | ISARRAY,
         "  ISARRAY ISSTRUCTURE ISEMPTY HASFILE ISPROBABLE SAMERANK LEFTSCALAR\n"},
        {ISFUNCTION | INOUT | ISADDRESS | ISLOCAL | HASFUNCTION | HASOCTONION | HASQUATERNION,
         "  ISLOCAL ISADDRESS ISFUNCTION INOUT HASQUATERNION HASOCTONION HASFUNCTION\n"},
        {STRUCTURED | HASASCII | HASUNICODE | HASREAL | HASCOMPLEX | ISONEELEMENT | ISVECTOR,
         "  STRUCTURED HASASCII HASUNICODE HASREAL HASCOMPLEX ISONEELEMENT ISVECTOR\n"},
    };
    for (const flagcase& c : cases)
        EXPECT_EQ(printed([&](FILE* f) { detail_type(c.flags, f); }), c.names) << c.flags;
}

TEST(Refr, CountsOfBlocksAndOfNone) {
    // A null pointer has no count and gives -777, the number that also appears in the dumps below
    // for a missing block.
    EXPECT_EQ(refr(nullptr), -777);
    element* block = newelements(1);
    take(block);
    EXPECT_EQ(refr(block), 2);
    drop(block);
    drop(block);
}

TEST(At, DescribesValuesAndCells) {
    // A scalar has no shape block, so its shape prints as empty brackets and its count as -777 and
    // NONE, and only the data block is dropped afterwards.
    space scalar = makeinteger(5);
    EXPECT_EQ(printed([&](FILE* f) { at(scalar, f); }),
              "  HASINTEGER ISSCALAR\n"
              "SCALAR depth 0, elements 1  shape: [ ]\n"
              "refr(data_pointer) 1, refr(shape_pointer) -777, refr(shape_pointer) NONE\n"
              "\n 5\n\n");
    drop(scalar.data_pointer);

    space matrix = newvector(4);
    for (int i = 0; i < 4; i++) {
        matrix.data_pointer[i].kind = INTEGER;
        matrix.data_pointer[i].value.integer = i + 1;
    }
    // newvector made a shape block for one dimension. It is released before the pointer is
    // overwritten, or its last reference would be lost.
    drop(matrix.shape_pointer);
    matrix.rank = 2;
    matrix.shape_pointer = newelements(2);
    matrix.shape_pointer[0].value.integer = 2;
    matrix.shape_pointer[1].value.integer = 2;
    // Comes after kinds, rank and shape are set, since it completes the value from them: the dump
    // then shows HASINTEGER, ISARRAY and depth 1.
    finishvalue(matrix);
    EXPECT_EQ(printed([&](FILE* f) { at(matrix, f); }),
              "  HASINTEGER ISARRAY\n"
              "rank 2 depth 1, elements 4  shape: [ 2 2 ]\n"
              "refr(data_pointer) 1, refr(shape_pointer) 1, refr(shape_pointer) 1\n"
              "\n ( 1 2 3 4 ) [ 2 2 ]\n\n");
    drop(matrix.shape_pointer);
    drop(matrix.data_pointer);

    // The dump reads an operator cell through the fields of a value: the opcode of ADD appears as
    // depth 122, and the counted text appears under shape_pointer with count 1. The data pointer
    // is null and gives -777.
    space cell{};
    cell.rank = RANK_OPERATOR;
    cell.flags = ISOPERATOR;
    cell.text = stringdup("+");
    cell.opcode = ADD;
    EXPECT_EQ(printed([&](FILE* f) { at(cell, f); }),
              "  ISOPERATOR\n"
              "OPERATOR depth 122, elements 0 +\n"
              "refr(data_pointer) -777, refr(shape_pointer) 1\n +\n\n");
    drop(cell.text);
}

}  // namespace
