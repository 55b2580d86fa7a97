// Value keys. Numbers are written in nibble digits, '@' + d; every number
// element is introduced by a backslash and every name ends with a blank, so
// that neighbouring items cannot run together.
#include "tavrin/keys.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tavrin/instructions.h"
#include "tavrin/math.h"
#include "tavrin/support.h"

namespace {

// Turns a value or code cell into a text key by appending to one string. TOAddr starts at level 0,
// and TOAddr1 chooses between an empty value, a code cell, a value without data, plain characters
// and general elements. Subarrays and function bodies come back to TOAddr1 one level deeper, so a
// nested item is spelt by the same rules as an outer one. The level decides whether character text
// is quoted. Guard marks follow the item they belong to.
constexpr double LOG2E = 1.4426950408889634;

// Digits 0 to 15 become '@' to 'O', so lower-case letters and punctuation can never be mistaken
// for one.
void nibble(std::string& out, unsigned digit) { out += static_cast<char>('@' + digit); }

// NaN fails the first test and infinity the second, so a number that passes can be cast to
// int64_t.
bool integral(double x) {
    return std::floor(x) == x && std::fabs(x) < static_cast<double>(INTEGER_LIMIT);
}

void counted(std::string& key, const char* text) {
    if (text) key.append(text, stringlength(text));
}

void code(std::string& key, unsigned opcode) {
    if (opcode < OPCODES) key.append(Addressnames[opcode], 2);
}

// A 2 by 3 matrix gets "[$B$C]"; scalars and vectors get no suffix.
void shapesuffix(std::string& key, const space& s) {
    if (s.rank <= 1) return;
    key += '[';
    for (int32_t axis = 0; axis < s.rank; axis++) {
        key += '$';
        itox(key, s.shape_pointer[axis].value.integer);
    }
    key += ']';
}

// Slots count from zero and the callers add one, so slot 0 is written "&A".
int64_t slotnumber(const space& cell) {
    return cell.data_pointer ? cell.data_pointer[0].value.integer : 0;
}

char scopecharacter(uint16_t code) {
    switch (code) {
    case SCOPE_SAIG: return '_';
    case SCOPE_SAIL: return '$';
    case SCOPE_SLIL: return '.';
    default: return 0;
    }
}

void functionkey(int level, std::string& key, const space& f) {
    if (f.locals) {
        key += "vA";
        itox(key, f.locals);
    }
    switch (f.arguments) {
    case 0: key += "nI"; break;
    case 1: key += "mO"; break;
    case 2: key += "dY"; break;
    case 3: key += "tR"; break;
    default:
        if (f.arguments < 0) {
            key += "fU";
        } else {
            // Four arguments give "aRDfU"; a negative count gives "fU" alone.
            key += "aR";
            itox(key, f.arguments);
            key += "fU";
        }
    }
    // The walk begins at the second cell and needs a cell with zero flags to end the code.
    if (f.code)
        for (const space* cell = f.code + 1; cell->flags; cell++) TOAddr1(level + 1, key, *cell);
    key += ';';
    if (f.flags & ISOPERATOR) key += "oP";
}

// An instruction that takes a function: the function's code and its own, or
// for REDUCE the key its line gives it by that function.
void takerkey(std::string& key, const space& op) {
    // An empty reducekey means that REDUCE is spelt like the other function takers, the function's
    // code first.
    const char* own = op.opcode == REDUCE ? factsof(op.second).reducekey : "";
    if (*own) {
        key += own;
        return;
    }
    code(key, op.second);
    code(key, op.opcode);
}

// Every instruction code starts at an even position, so that two-character
// codes stay apart without a separator.
void operatorkey(std::string& key, const space& op) {
    if (key.size() % 2) key += ' ';
    if (takesfunction(op.opcode)) return takerkey(key, op);
    switch (op.opcode) {
    case MASK:
        if (op.second) code(key, op.second);
        code(key, op.opcode);
        return;
    case CHECK:
        code(key, op.opcode);
        counted(key, reinterpret_cast<const char*>(op.data_pointer));
        return;
    case NOOP: counted(key, reinterpret_cast<const char*>(op.data_pointer)); return;
    case IF_YES:
    case IF_NO:
        // The guarded instruction comes before its guards: its own second code if it has one, then
        // its opcode. GUARDSTOP means there is no such instruction to write.
        if (op.second != GUARDSTOP) {
            if (guardedsecond(op.third)) code(key, guardedsecond(op.third));
            code(key, op.second);
        }
        // With both prefixes present the other one is written first, so the cell's own opcode
        // always ends the sequence.
        if (guardchain guards = guardsof(op); guards.both) code(key, guards.yes ? IF_NO : IF_YES);
        code(key, op.opcode);
        return;
    default: code(key, op.opcode); return;
    }
}

void cellkey(int level, std::string& key, const space& cell) {
    switch (cell.rank) {
    case RANK_LOCALVARIABLE:
        key += '&';
        itox(key, slotnumber(cell) + 1);
        break;
    case RANK_LOCALADDRESS:
        key += "@&";
        itox(key, slotnumber(cell) + 1);
        break;
    case RANK_ADDRESS:
    case RANK_LABEL:
        key += '@';
        counted(key, cell.text);
        key += ' ';
        break;
    case RANK_VARIABLE:
        // A scope without a mark returns 0, which must not be appended as a character.
        if (char c = scopecharacter(cell.scope_code)) key += c;
        counted(key, cell.text);
        key += ' ';
        break;
    case RANK_UNUSED: key += 'X'; break;
    case RANK_INVALID: key += 'Y'; break;
    case RANK_FUNCTION: functionkey(level, key, cell); break;
    case RANK_OPERATOR: operatorkey(key, cell); break;
    default: key += "??? "; break;
    }
}

// A whole real is spelt like an INTEGER element: 3.0 and 3 both give "\C". Negative zero becomes
// "\@" in the same way.
void realkey(std::string& key, double x) {
    key += '\\';
    if (std::isnan(x)) key += 'X';
    else if (std::isinf(x)) key += x > 0 ? "Z" : "-Z";
    else if (integral(x)) itox(key, static_cast<int64_t>(x));
    else rtox(key, x);
}

// Complex, quaternion and octonion elements: the parts after i, j, k ...,
// or the polar form after p, q, r ..., without the trailing zeros.
void hypercomplexkey(std::string& key, uint16_t form, const double* parts, int n) {
    // Indexed by the number of parts, so only 2, 4 and 8 have a conversion.
    static void (*const polar[9])(double*, const double*) = {
        nullptr, nullptr, polarcomplex, nullptr, polarquat, nullptr, nullptr, nullptr, polarocto};
    double shown[8];
    const char* letters = "ijklmno";
    if (form == FORM_POLAR) {
        polar[n](shown, parts);
        letters = "pqrstuv";
    } else {
        std::memcpy(shown, parts, n * sizeof(double));
    }
    key += '\\';
    if (form == FORM_NUMBER) key += '#';
    realtox(key, shown[0]);
    // The first part is always kept. With neither the polar nor the number form, 3 with a zero
    // second part gives "\C", the same key as the real 3, while 0 and 2 give "\@iB".
    int last = n - 1;
    while (last > 0 && shown[last] == 0) last--;
    for (int i = 1; i <= last; i++) {
        key += letters[i - 1];
        realtox(key, shown[i]);
    }
}

void elementkey(int level, std::string& key, const element& e) {
    switch (e.kind) {
    case SUBARRAY:
        key += '(';
        // The subarray gets its own shape suffix and guards inside these parentheses, apart from
        // those of the array around it.
        TOAddr1(level + 1, key, *e.value.subarray);
        key += ')';
        break;
    case ASCII:
        key += '\'';
        key += static_cast<char>(e.value.ascii);
        key += '\'';
        break;
    case UNICODE: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", e.value.unicode);
        key += '\'';
        key += hex;
        key += '\'';
        break;
    }
    case INTEGER:
        key += '\\';
        itox(key, e.value.integer);
        break;
    case REAL: realkey(key, e.value.real); break;
    case COMPLEX: hypercomplexkey(key, e.form, e.value.complex_, 2); break;
    case QUATERNION: hypercomplexkey(key, e.form, e.quaternion, 4); break;
    case OCTONION: hypercomplexkey(key, e.form, e.value.octonion, 8); break;
    default: key += "??? "; break;
    }
}

void characterkey(int level, std::string& key, const space& s, uint32_t count) {
    // Text is bare only at the outermost level; inside another value the quotes mark where it
    // starts and ends.
    if (level > 0) key += '\'';
    for (uint32_t i = 0; i < count; i++) key += static_cast<char>(s.data_pointer[i].value.ascii);
    if (level > 0) key += '\'';
    shapesuffix(key, s);
}

void generalkey(int level, std::string& key, const space& s, uint32_t count) {
    bool scalar = s.flags & ISSCALAR;
    // A simple array, of depth 0, is written without parentheses; the backslashes and quotes of
    // its elements already part them.
    bool parenthesised = !scalar && s.depth != 0;
    if (scalar) key += '`';
    else if (parenthesised) key += '(';
    for (uint32_t i = 0; i < count; i++) elementkey(level, key, s.data_pointer[i]);
    // A scalar opens with a backquote and closes with ")`", so the scalar 5 gives "`\E)`" and
    // differs from a one-element vector, "\E".
    if (scalar) key += ")`";
    else if (parenthesised) key += ')';
    shapesuffix(key, s);
}

}  // namespace

// Writes the lowest nibble first: 18, hexadecimal 12, gives "BA". The result is the number of
// characters added.
size_t itox(std::string& out, int64_t v) {
    size_t start = out.size();
    uint64_t magnitude = static_cast<uint64_t>(v);
    if (v < 0) {
        out += '-';
        // Negating as unsigned keeps the lowest int64_t value in range, where negating v itself
        // would overflow.
        magnitude = 0 - magnitude;
    }
    // The body runs at least once, so zero still gets its digit "@".
    do {
        nibble(out, magnitude & 0xF);
        magnitude >>= 4;
    } while (magnitude);
    return out.size() - start;
}

// Writes a rough binary exponent, a colon, the sign and then hexadecimal fraction digits, highest
// first. For 10.5 the logarithm 2.35 is cut to 2 and scaled to 2.89, so the exponent is 2; 10.5 /
// 64 = 0.1640625 yields the digits 2 and 10, giving "B:BJ".
size_t rtox(std::string& out, double x) {
    size_t start = out.size();
    double magnitude = std::fabs(x);
    bool number = std::isfinite(magnitude) && magnitude != 0;
    // Both cuts go towards zero, so this can fall below the true exponent; the extra 4 in the
    // scaling keeps the fraction under 1 and each digit under 16. Zero must skip the logarithm.
    auto exponent = number ? static_cast<int64_t>(std::trunc(std::trunc(std::log(magnitude)) * LOG2E)) : 0;
    itox(out, exponent);
    out += ':';
    if (x < 0) out += '-';
    // |x| / 2^(e+4), exactly, without overflowing the power of two.
    double m = number ? std::ldexp(magnitude, -static_cast<int>(exponent + 4)) : 0;
    // Multiplying by 16 and taking off the digit are exact, and sixteen digits are enough for the
    // 53 significant bits, so nothing is rounded away.
    for (int digits = 0; m != 0 && digits < 16; digits++) {
        m *= 16;
        auto digit = static_cast<unsigned>(m);
        nibble(out, digit);
        m -= digit;
    }
    return out.size() - start;
}

// Adds no backslash, because the caller has already written one before the first part and a
// lower-case letter before each later one.
size_t realtox(std::string& out, double x) {
    size_t start = out.size();
    if (std::isnan(x)) out += 'X';
    else if (std::isinf(x)) {
        if (x < 0) out += '-';
    } else if (integral(x)) itox(out, static_cast<int64_t>(x));
    else rtox(out, x);
    return out.size() - start;
}

// The prefixes that made a value or a reference cell conditional; an
// instruction's are in its own codes.
static void guardkey(std::string& key, const space& s) {
    // Functions are left out as well: a prefix that guards one is a cell of its own in the code.
    if (!(s.flags & CONDITIONAL) || s.rank == RANK_OPERATOR || s.rank == RANK_FUNCTION) return;
    guardchain guards = guardsof(s);
    // A value guarded by both, with YES last, ends in "?n?y".
    if (guards.both) key += guards.yes ? "?n" : "?y";
    key += guards.yes ? "?y" : "?n";
}

// Returns the length of the whole key so far, not of the part added, unlike itox and rtox.
size_t TOAddr1(int level, std::string& key, space s) {
    // The order of these tests matters: a negative rank marks a code cell, which has no elements
    // to count, and the null check must come before the elements are read.
    if (s.flags & ISEMPTY) key += '.';
    else if (s.rank < 0) cellkey(level, key, s);
    else if (!s.data_pointer) key += "$.";
    else {
        uint32_t count = elementcount(s);
        // Characters mixed with other kinds take the general path, where each element is tagged by
        // its kind.
        if ((s.flags & HASASCII) && !(s.flags & MIXED)) characterkey(level, key, s, count);
        else generalkey(level, key, s, count);
    }
    guardkey(key, s);
    return key.size();
}

char* TOAddr(space s) {
    std::string key;
    // Only a first guess at the size; deep or long values make the string grow beyond it.
    key.reserve(static_cast<size_t>(s.elements) * 8 + 16);
    TOAddr1(0, key, s);
    // The length is passed along because character elements are copied as they are and may include
    // a zero byte.
    return stringdup(key.data(), key.size());
}
