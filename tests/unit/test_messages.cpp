// The message table: texts byte for byte, the gaps, the range edges.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tavrin/messages.h"

namespace {

// Checks the message lookup errors() from three sides. A table of codes and exact texts pins
// single messages, a list of codes outside the table's ranges must give the farewell text, and a
// sweep from 0 to 1200 compares the lookup with hastext, a separate model of which codes have a
// text. The tests share only constant data, so they can run in any order. A change to the set of
// codes has to be made in hastext and, where it touches them, in the two lists as well.
const std::string farewell = "--- Good bye. (999) ---";

struct message_case {
    // The code passed to errors(), which can differ from the number printed in the text: 205
    // yields a text starting "204 - ".
    int code;
    const char* text;
};

// Range edges, the rows with odd numbering and the rows whose spelling
// must survive (users match the texts as the system prints them).
const message_case texts[] = {
    {0, "--- Hello. (0) ---"},
    {1, "1 - non empty variables of dissimilar type are invalid to dyadic."},
    {9, "9 - invalid axis value"},
    {17, "17 - dyadic function arguments are not conformable."},
    {22, "22 - ivalue has been passed an empty variable."},
    {27, "27 - out of main storage."},
    {44, "44 - null argument to quadout or execdyam."},
    {46, "46 - error."},
    {47, "47 - argument to grade can't be character"},
    {118, "118 - not grouped, name in use.."},
    {152, "152 - local variable number greater then the number of local variables declared for this "
          "function."},
    {159, "159 - ADDRESS is not a valid argument to transpose."},
    {161, "161 - DECAPSULATE can not work on character data. Use DEASCII instead."},
    {164, "164 - Mathematical operations can not be executed on non-BINARY character data."},
    {200, "200 - Scalar operations can not be executed on OPERATORs"},
    {203, "203 - SERIAL can be specified only by a single element integer"},
    {204, " PARALLEL will cap the number of processors/threads to this amount"},
    {205, "204 - the regular expression can only be defined by character data."},
    {206, "205 - the regular expression must be a vector or scalar."},
    {207, "207 - ATOMs can not contain structured data."},
    {208, "207 - numeric ATOMs can have up to 8 elements."},
    {700, "700 - Warning: INPUT returned more than 1 result on stack.\n      Discarding all but the "
          "last (topmost) element."},
    {716, "716 - the file name for LOAD must not be structured."},
    {720, "720 - the access to files in this directory is not allowed."},
    {728, "728 - REWIND can work only on structures of FILEs opened with OPEN."},
    {800, "800 - not enough arguments on stack for the reqested operation."},
    {806, "806 - stack full."},
    {811, "811 - NUMBER can convert only _BINARY_ character data into numeric (INTEGER) form. For "
          "the conversion of ASCII data use DEASCII."},
    {850, "850 - The random number generator can be SEEDed only by single element integers or "
          "reals."},
    {949, "949 - Presently time can not be reversed. For a time machine, please address us before "
          "several billenia."},
    {950, "950 - the argument to YIELDTO must be a function."},
    {970, "970 - TRANSPOSE works only on spaces of up to 8 dimensions - implementation "
          "restriction."},
    {991, "991 - an impossible case occured -- something is not as it should be."},
    {993, "993 - instruction ignored -- not implemented yet."},
    {996, "996 - Unused exception"},
    {997, "997 - clearing state indicator to last suspended function."},
    {1001, "1001 - Warning: ENASCII can turn only INTEGERs into CHARACTERs. The data will not be "
           "converted."},
    {1003, "1003 - Warning: ENCAPSULATE can not work on COMLPLEXED STRUCTURED spaces. The data "
           "will not be converted."},
    {1004, "1004 - Warning: ENCAPSULATE can not work on multidimensional spaces. The data will not "
           "be converted."},
    {1100, "1100 - A shape of an object can not be so big. Please use smaller spaces."},
    {1102, "1102 - Reshape can not make spaces in the form of characters!"},
    {1103, "1103 - Spaces can not nest more than 512 levels deep."},
};

TEST(Messages, TextsAreExact) {
    // The std::string makes this a comparison of characters, not of pointers; the streamed code
    // tells which row failed.
    for (const message_case& c : texts) EXPECT_EQ(std::string(errors(c.code)), c.text) << c.code;
}

TEST(Messages, CodesWithoutTextGiveTheFarewell) {
    // Mostly the neighbours of the ranges, such as 165 and 199 around the gap after 164. The
    // negatives catch a lookup that drops the sign, since 27 and 1002 do have texts, and INT_MIN
    // has no positive counterpart in int.
    const int gaps[] = {45,  160, 165, 199, 209, 699, 717, 718,  719,  729,  799,  812,    849,
                        851, 948, 951, 969, 998, 999, 1000, 1005, 1099, 1104, 5000, INT_MAX, -1,
                        -27, -999, -1002, INT_MIN};
    for (int code : gaps) EXPECT_EQ(errors(code), farewell) << code;
}

bool hastext(int code) {
    // Both ends are inclusive, so 850 stands alone as {850, 850}, and 717 to 719 fall between two
    // ranges.
    struct { int first, last; } const ranges[] = {{0, 164},   {200, 208},  {700, 716},
                                                  {720, 728}, {800, 811},  {850, 850},
                                                  {949, 950}, {970, 997},  {1001, 1004},
                                                  {1100, 1103}};
    // Both holes lie inside 0 to 164, so they must be ruled out before the loop would accept them.
    if (code == 45 || code == 160) return false;
    for (auto r : ranges)
        if (code >= r.first && code <= r.last) return true;
    return false;
}

// Every code of the ranges has a text that names its own code (apart from
// the rows reported under another number), and no text ends a line.
TEST(Messages, EveryTextCarriesItsNumber) {
    // Running past 1103, the last code with a text, also checks that the tail gives the farewell.
    for (int code = 0; code <= 1200; code++) {
        std::string text = errors(code);
        if (!hastext(code)) {
            EXPECT_EQ(text, farewell) << code;
            // The farewell does not start with the code, so the prefix check below would fail on
            // it.
            continue;
        }
        // back() on an empty string is undefined, hence ASSERT, which ends the whole test here.
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), '\n') << code;
        // These rows skip only the prefix check: 0 is a greeting, 204 has no number, and 205, 206
        // and 208 print 204, 205 and 207.
        if (code == 0 || code == 204 || code == 205 || code == 206 || code == 208) continue;
        // Searching backwards from position 0 can match only at the start. The " - " stops code 20
        // from accepting a text that begins "200 - ".
        EXPECT_EQ(text.rfind(std::to_string(code) + " - ", 0), 0u) << code << ": " << text;
    }
}

}  // namespace
