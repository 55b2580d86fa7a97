// The numbered message table.
#include "tavrin/messages.h"

#include <cstddef>
#include <cstdint>

namespace {

// Errors returns this text in two cases: when a code lies in none of the ranges, and when its row
// is nullptr. The two look alike to the caller, and code 999 gets it as well, because 998 to 1000
// belong to no range. The number inside the text is therefore fixed and doesn't tell which code
// was asked for.
constexpr const char* farewell = "--- Good bye. (999) ---";

// The texts are the system's own, kept byte for byte (their spelling
// included): users and scripts match them. Rows 204, 205, 206 and 208 hold
// texts whose numbers differ from their codes; they are reported that way.
constexpr const char* language[] = {
    "--- Hello. (0) ---",  // 0
    "1 - non empty variables of dissimilar type are invalid to dyadic.",
    "2 - arguments to catenate aren't conformable.",
    "3 - invalid axis.",
    "4 - invalid left argument to compress/expand derived function.",
    "5 - arguments to matrix divide must have ranks <= 2.",
    "6 - # rows m/b >= # columns in right argument to matrix divide and inverse.",
    "7 - row dimension must match in the two arguments to matrix divide.",
    "8 - right argument to matrix divide or inverse isn't invertible.",
    "9 - invalid axis value",
    "10 - right argument to reshape must be of rank 0 or 1.",
    "11 - can't reshape something from nothing.",
    "12 - invalid constant.",
    "13 - an empty vector and undefined identity in reduce.",
    "14 - the arguments to format must be numeric.",
    "15 - the right argument to take or drop can't have rank > 1.",
    "16 - in take or drop, the right's count must equal left's rank.",
    "17 - dyadic function arguments are not conformable.",
    "18 - character-to-real conversion isn't supported.",
    "19 - character-to-integer conversion isn't supported.",
    "20 - an arithmetic (+-/) or math (sin, cos) function failed.",
    "21 - conversion from numeric to character is not supported.",
    "22 - ivalue has been passed an empty variable.",
    "23 - this name has no meaning yet. Please ASSIGN or SET it first.",
    "24 - dimensions must conform in inner product and decode.",
    "25 - the left argument to dyadic format has the wrong rank.",
    "26 - the left argument to format has incorrect length.",
    "27 - out of main storage.",
    "28 - a width is too large in format.",
    "29 - a width is too small in format.",
    "30 - no match, count of nonzero left items and right's axis in expand.",
    "31 - no match, left count and right's axis in compress/replicate.",
    "32 - no match, left count and right's rank in transpose.",
    "33 - left is missing a positive integer from 0 to n in transpose.",
    "34 - index out of range.",
    "35 - bad number of replacements in indexv.",
    "36 - invalid argument to factorial.",
    "37 - argument to iroll is less than 0.",
    "38 - integer division by 0.",
    "39 - real division by 0.",
    "40 - unsupported values to binom function.",
    "41 - arguments to deal must be 1 item long.",
    "42 - arguments to deal must be positive integers.",
    "43 - right must be <= left in deal.",
    "44 - null argument to quadout or execdyam.",
    nullptr,  // 45
    "46 - error.",
    "47 - argument to grade can't be character",
    "48 - right argument to rotate has bad shape.",
    "49 - shapes of left and right excluding axis must match in rotate.",
    "50 - shapes of left and right must match in laminate.",
    "51 - axis must be positive in laminate.",
    "52 - axis too large in laminate.",
    "53 - wrong number of indices to indexm",
    "54 - index out of range in indexm.",
    "55 - error in assign - cannot assign to non-variable.",
    "56 - argument to execute has rank greater than one.",
    "57 - argument to execute must be character.",
    "58 - syntax error.",
    "59 - argument not found where expected during execute.",
    "60 - missing result during execute.",
    "61 - stack not empty at end of expression in execute.",
    "62 - invalid result from execute.",
    "63 - missing operator/function during execute processing.",
    "64 - unexpected bracketed value.",
    "65 - unknown function found during dyadic execute processing.",
    "66 - right argument to assignment must be a variable name.",
    "67 - missing monadic argument during execute processing.",
    "68 - scalar can't be indexed.",
    "69 - unknown argument type during execute.",
    "70 - missing right argument during execute.",
    "71 - null argument during monadic processing in module execmonb.",
    "72 - invalid scalar function used with reduce or scan.",
    "73 - unknown monadic function.",
    "74 - missing scalar function/operator to the left of OUTERPRODUCT operator.",
    "75 - only comparison / bitwise logic can be applied to character data.",
    "76 - scan does not accept a left argument.",
    "77 - apl null (jot) must be succeeded by a period.",
    "78 - null output from dot product.",
    "79 - missing scalar function/operator to the left of REDUCE/SCAN operator.",
    "80 - left bracket not found when expected in execute.",
    "81 - semicolon not found when expected in execute.",
    "82 - token expected to the left of left bracket.",
    "83 - axis must be a one-element vector or scalar.",
    "84 - artanh argument > 1.",
    "85 - right value to circular function must be integer -7 thru 7.",
    "86 - denominator of exponent must be odd if left negative to power.",
    "87 - exponent must approximate rational number if left negative to power.",
    "88 - system variable not yet implemented.",
    "89 - axis indicated where it's not accepted.",
    "90 - input to quad fx m/b character matrix, or nested vector.",
    "91 - can't assign to a label.",
    "92 - variable size is too big for this implementation.",
    "93 - invalid syntax in function header.",
    "94 - user function without result must stand alone.",
    "95 - invalid syntax = right arrow then cap_null in function.",
    "96 - a local name can't be repeated in a function header.",
    "97 - local variable names and labels can't be synonyms in a function.",
    "98 - no returned value from user function when expected.",
    "99 - unknown command.",
    "100 - file doesn't exist.",
    "101 - file can't be created.",
    "102 - file can't be opened.",
    "103 - file can't be written to.",
    "104 - file can't be closed.",
    "105 - file can't be read from.",
    "106 - workspace version not supported.",
    "107 - )save specifies an existing workspace which is not the current.",
    "108 - )save where?.",
    "109 - input to quadcr m/b a non-empty character vector.",
    "110 - input to quadcx or quadnc m/b character vector or matrix.",
    "111 - left argument to quadnl m/b character vector.",
    "112 - bad number of replacement values in indexm.",
    "113 - right argument to reshape must contain only zero or positive integers.",
    "114 - del editor expected a function name.",
    "115 - del editor found function name already in use.",
    "116 - del editor didn't find named function to edit.",
    "117 - quad nl accepts only values 1, 2, and 3 in the right argument.",
    "118 - not grouped, name in use..",
    "119 - group name is undefined.",
    "120 - no function is currently suspended to branch in.",
    "121 - left argument to replicate may contain only positive values.",
    "122 - ranks differ in disclose.",
    "123 - invalid axes.",
    "124 - arguments inconsistent in pick.",
    "125 - nested variable is argument to integer().",
    "126 - bad left argument to n-wise.",
    "127 - item out of place.",
    "128 - length error.",
    "129 - rank error.",
    "130 - argument of complex gamma function too close to a pole.",
    "131 - invalid data type for format by example.",
    "132 - invalid model for format by example.",
    "133 - domain error.",
    "134 - items of right to form m/b simple numeric scalar or character vector.",
    "135 - partition needs left to be simple vector of nonnegative integers.",
    "136 - real argument to acosh must not be less than 1.",
    "137 - dyadic function arguments are not of same rank.",
    "138 - argument to jump and goto must be NIL, 0 or positive integer.",
    "139 - can not use a non-initialized JUMP address.",
    "140 - can not use a non-initialized GOTO address.",
    "141 - reallocation failed - probably out of memory.",
    "142 - INTERVAL is not available for given data type.",
    "143 - monadic operator argument is not conformable.",
    "144 - DEAL is not available for given data type.",
    "145 - ADDRESS is not a valid argument to operator reduce/scan.",
    "146 - resulting array is too big for internal representation.",
    "147 - no CHECK before IF_YES in the sentence.",
    "148 - no CHECK before IF_NO in the sentence.",
    "149 - characters may be multiplied only by boolean values.",
    "150 - local variable names must be integers > 0.",
    "151 - local variables can only be used in functions declaring them.",
    "152 - local variable number greater then the number of local variables declared for this function.",
    "153 - a scalar argument to INTERVAL must consist only of INTEGER elements.",
    "154 - the argument to INTERVAL must be a scalar or a 1-, 2- or 3-element vector.",
    "155 - character INTERVAL can not have a step specified.",
    "156 - in character INTERVAL both from and to must be characters.",
    "157 - all arguments to INTERVAL shall be of the same dimensionality.",
    "158 - the specified INTERVAL would be infinite.",
    "159 - ADDRESS is not a valid argument to transpose.",
    nullptr,  // 160
    "161 - DECAPSULATE can not work on character data. Use DEASCII instead.",
    "162 - Incompatible data types for the dyadic operator.",
    "163 - ENASCII can turn only INTEGERs into CHARACTERs.",
    "164 - Mathematical operations can not be executed on non-BINARY character data.",
};
// Codes 200 to 208, found by position: the row is the code minus 200, and the number printed in
// the text plays no part. Code 205 takes row 5, whose text begins with "204 -", and code 204 takes
// row 4, whose text has no number and starts with a blank. Sorting the rows by their printed
// numbers would give codes other texts.
constexpr const char* interpreter[] = {
    "200 - Scalar operations can not be executed on OPERATORs",
    "201 - COLLECTFROMMARK could not find the MARK on stack",
    "202 - PARALLEL can be specified only by a single element integer",
    "203 - SERIAL can be specified only by a single element integer",
    " PARALLEL will cap the number of processors/threads to this amount",  // 204
    "204 - the regular expression can only be defined by character data.",  // 205
    "205 - the regular expression must be a vector or scalar.",  // 206
    "207 - ATOMs can not contain structured data.",
    "207 - numeric ATOMs can have up to 8 elements.",  // 208
};
// Codes 700 to 728. The three nullptr rows hold the places of 717 to 719: without them code 720
// would take the text of 723, since 720 - 700 is 20 and the later rows would have moved up by
// three. Row 700 has a newline and six blanks inside its text, so one message may fill two lines,
// and code that handles messages line by line must allow for it.
constexpr const char* files[] = {
    "700 - Warning: INPUT returned more than 1 result on stack.\n      Discarding all but the last (topmost) element.",
    "701 - the file for READ can only be named by character data.",
    "702 - the file name for READ must be a vector or scalar.",
    "703 - the file for WRITE can only be named by character data.",
    "704 - the file name for WRITE must not be structured.",
    "705 - cannot open the file to APPEND to.",
    "706 - the file can only be named by character data.",
    "707 - the file name must not be structured.",
    "708 - the file for SAVE can only be named by character data.",
    "709 - the file name for SAVE must not be structured.",
    "710 - cannot open the file to READ.",
    "711 - cannot open the file to WRITE to.",
    "712 - cannot open the file requested.",
    "713 - cannot open the file to SAVE to.",
    "714 - cannot open the file to LOAD from.",
    "715 - the file for LOAD can only be named by character data.",
    "716 - the file name for LOAD must not be structured.",
    nullptr,  // 717
    nullptr,  // 718
    nullptr,  // 719
    "720 - the access to files in this directory is not allowed.",
    "721 - the file for DUMPSTACK can only be named by character data.",
    "722 - the file name for DUMPSTACK must not be structured.",
    "723 - cannot open file to DUMP the STACK to.",
    "724 - the file for REMEMBER can only be named by character data.",
    "725 - the file name for REMEMBER must not be structured.",
    "726 - cannot open the file to REMEMBER to.",
    "727 - CLOSE can work only on structures of FILEs opened with OPEN.",
    "728 - REWIND can work only on structures of FILEs opened with OPEN.",
};
// Codes 800 to 811. Rows are pointers to literals of any length, and those of 809 to 811 run well
// past a hundred characters, so a caller that copies a text into a buffer of its own can't count
// on a short one. New rows go at the end, where 812 to 849 are free; a row put in the middle would
// shift the code of each row after it.
constexpr const char* stack[] = {
    "800 - not enough arguments on stack for the reqested operation.",
    "801 - argument to IF must be scalar or one element.",
    "802 - IF is not available for the given data type.",
    "803 - argument to CHECK must be scalar or one element.",
    "804 - CHECK is not available for the given data type.",
    "805 - multidimensional logic decisions not available with CHECK.",
    "806 - stack full.",
    "807 - programme storage full.",
    "808 - too many variables in a programme.",
    "809 - the binary number is too long for any internal representation. Using only the first (leftmost) 32 binary digits, after stripping leading zeros.",
    "810 - the binary number representing a character is too long for internal representation. Using only the first (leftmost) 8 binary digits.",
    "811 - NUMBER can convert only _BINARY_ character data into numeric (INTEGER) form. For the conversion of ASCII data use DEASCII.",
};
// A table of one row still needs to be an array, because range takes its length from the array
// type: with N = 1 the last code is 850 + 1 - 1 = 850, the same as the first.
constexpr const char* generator[] = {
    "850 - The random number generator can be SEEDed only by single element integers or reals.",
};
// Codes 949 and 950. The table starts at its own first code and not at a round number, so no
// nullptr rows are needed for the codes after 850; 851 to 948 fall between two ranges and give the
// farewell. 951 to 969 are free before the next table begins.
constexpr const char* clocks[] = {
    "949 - Presently time can not be reversed. For a time machine, please address us before several billenia.",
    "950 - the argument to YIELDTO must be a function.",
};
// Codes 970 to 997, without gaps. Row 996 is a text like the others and not a gap, so errors(996)
// returns it and not the farewell; replacing it by nullptr would change what that code reports,
// and removing the row would make 996 report the text of 997.
constexpr const char* restrictions[] = {
    "970 - TRANSPOSE works only on spaces of up to 8 dimensions - implementation restriction.",
    "971 - ENCAPSULATE can not work on structured spaces - implementation restriction.",
    "972 - DECAPSULATE can not work on structured spaces - implementation restriction.",
    "973 - DISCLOSE can not work on structured spaces - implementation restriction.",
    "974 - ENLIST can not work on structured spaces - implementation restriction.",
    "975 - RESULT and REEVALUATE work only on FUNCTIONs.",
    "976 - LOOP works only on FUNCTIONs.",
    "977 - LOOP count has to be a positive scalar integer.",
    "978 - The LOOPed function has to leave on stack one argument less than it takes.",
    "979 - LOOP can not work on NEADIC functions.",
    "980 - LOOPed NILADICs may not leave anything on the stack.",
    "981 - only ASCII vectors can be ASSEMBLEd.",
    "982 - WRAP/REFLECT modifier available only for MASK.",
    "983 - the length of the mask in each dimension may not be bigger than the appropriate data dimension + 1.",
    "984 - the length of each mask dimension must be odd.",
    "985 - the ranks of the mask and the data must be the same.",
    "986 - only FUNCTIONs can be MASKed for now - implementation restriction.",
    "987 - only monadic FUNCTIONs can be MASKed.",
    "988 - LOOP/REPEAT can not work with functions having local variables.",
    "989 - only monadic or dyadic FUNCTIONs can be EACHed.",
    "990 - only FUNCTIONs can be EACHed for now - implementation restriction.",
    "991 - an impossible case occured -- something is not as it should be.",
    "992 - reduction/scan instruction ignored -- not implemented yet.",
    "993 - instruction ignored -- not implemented yet.",
    "994 - implementation restriction.",
    "995 - only FUNCTIONs and ASCII vectors can be EXECUTEd.",
    "996 - Unused exception",
    "997 - clearing state indicator to last suspended function.",
};
// Codes 1001 to 1004. The first row belongs to 1001 and not to 1000, so the range has to be made
// with 1001: with 1000 each code would get the text of the one after it, and the check of the last
// code below would fail because the range would end at 1003.
constexpr const char* conversions[] = {
    "1001 - Warning: ENASCII can turn only INTEGERs into CHARACTERs. The data will not be converted.",
    "1002 - Warning: ENCAPSULATE not implemented for given data type. The data will not be converted.",
    "1003 - Warning: ENCAPSULATE can not work on COMLPLEXED STRUCTURED spaces. The data will not be converted.",
    "1004 - Warning: ENCAPSULATE can not work on multidimensional spaces. The data will not be converted.",
};
// Codes 1100 to 1103. This is the last range, so a code from 1104 up gets the farewell, as does a
// negative one once it is read as unsigned.
constexpr const char* shapes[] = {
    "1100 - A shape of an object can not be so big. Please use smaller spaces.",
    "1101 - Reshape can not make structured shapes. They do not exist.",
    "1102 - Reshape can not make spaces in the form of characters!",
    "1103 - Spaces can not nest more than 512 levels deep.",
};

// Ties a run of consecutive codes to its texts. Both ends are inclusive, and first must not be
// greater than last. The struct only points at the table and doesn't own it, so the table has to
// outlive it; the arrays here are static and last as long as the program.
struct message_range {
    uint32_t first;
    uint32_t last;
    const char* const* texts;  // last - first + 1 entries, nullptr for a gap
};

// Takes the table by reference to an array so that the compiler deduces its length N. A plain
// pointer parameter would lose the length, and the last code would have to be written by hand and
// kept in step with the rows. The function is constexpr, which lets ranges be built, and then
// checked, at compile time.
template <size_t N>
constexpr message_range range(uint32_t first, const char* const (&texts)[N]) {
    // The last code is the first plus the number of rows less one: for files, 700 + 29 - 1 = 728.
    // Gap rows count too, since they take up a code. Where size_t is wider than 32 bits the sum is
    // as well, and the braces would refuse to narrow it without the cast.
    return {first, static_cast<uint32_t>(first + N - 1), texts};
}

// The tables in rising order of their codes. Errors takes the first range that holds the code, so
// ranges must not overlap: if language grew past 199, its rows would hide the first ones of
// interpreter. The static_assert below picks the ranges by their index here, so a table put in the
// middle means renumbering its terms.
constexpr message_range ranges[] = {
    range(0, language),      range(200, interpreter), range(700, files),
    range(800, stack),       range(850, generator),   range(949, clocks),
    range(970, restrictions), range(1001, conversions), range(1100, shapes),
};
// Catches a row added, lost or merged: a comma left out between two texts joins them into one
// literal, the table gets one row shorter, and its last code drops by one. Only the row count is
// checked, so two rows that have changed places, or one lost and another added in the same table,
// still pass. A new table needs a term of its own, and a longer one a new last code.
static_assert(ranges[0].last == 164 && ranges[1].last == 208 && ranges[2].last == 728 &&
                  ranges[3].last == 811 && ranges[4].last == 850 && ranges[5].last == 950 &&
                  ranges[6].last == 997 && ranges[7].last == 1004 && ranges[8].last == 1103,
              "every table ends at the last code of its range");

}  // namespace

// Finds the text by a scan of the ranges and then an index into the table that holds the code. The
// result is never null, and it points at a string literal, so the caller may keep it but must not
// free or change it. Nothing is allocated or written, so the lookup can also serve when memory has
// run out, as for code 27 or 141.
const char* errors(int code) {
    // A negative code read as unsigned lies above every range.
    uint32_t number = static_cast<uint32_t>(code);
    // The order of the scan matters only for speed, since the ranges don't overlap. Codes between
    // two tables, such as 165 to 199 or 729 to 799, match none and leave the loop.
    for (const message_range& table : ranges)
        if (number >= table.first && number <= table.last) {
            // The test of the range comes first and keeps the index within the table: number is at
            // least first, so the unsigned subtraction can't wrap, and at most last, so the index
            // is at most N - 1. For 728 it is 28, the last of 29 rows.
            const char* text = table.texts[number - table.first];
            // A code can lie within a range and still have no text: 45, 160 and 717 to 719 are
            // nullptr. Without this choice the caller would be handed a null pointer for them.
            return text ? text : farewell;
        }
    // Reached by codes that no table covers, such as 1000 or 5000, and by negative ones: -1
    // becomes 4294967295, far above 1103.
    return farewell;
}
