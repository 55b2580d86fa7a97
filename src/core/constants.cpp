// The named constants, the one list of them that the readers and the
// writers of program text share.
#include "tavrin/constants.h"

#include <cstring>
#include <iterator>

#include "tavrin/support.h"

namespace {

constexpr uint16_t CODE = FORM_FUNCTIONCODE;

// Each spelling is its own row because lookup matches case exactly: #PI and #pi are both listed,
// #Pi is not. The last field says whether a leading minus may be read as part of the name. Words
// must stay unique, as the first match wins, but values need not: #SQRT1mX2 and #END are both code
// 0, so a value alone can't give back its name.
constexpr namedconstant constants[] = {
    {"#PI", REAL, FORM_NUMBER, 3.141592653589793, true},
    {"#pi", REAL, FORM_NUMBER, 3.141592653589793, true},
    {"#2PI", REAL, FORM_NUMBER, 6.283185307179586, true},
    {"#2pi", REAL, FORM_NUMBER, 6.283185307179586, true},
    {"#PI_2", REAL, FORM_NUMBER, 1.5707963267948966, true},
    {"#pi_2", REAL, FORM_NUMBER, 1.5707963267948966, true},
    {"#PI_4", REAL, FORM_NUMBER, 0.7853981633974483, true},
    {"#pi_4", REAL, FORM_NUMBER, 0.7853981633974483, true},
    {"#1_PI", REAL, FORM_NUMBER, 0.3183098861837907, true},
    {"#1_pi", REAL, FORM_NUMBER, 0.3183098861837907, true},
    {"#2_PI", REAL, FORM_NUMBER, 0.6366197723675814, true},
    {"#2_pi", REAL, FORM_NUMBER, 0.6366197723675814, true},
    {"#2_SQRTPI", REAL, FORM_NUMBER, 1.1283791670955126, true},
    {"#2_SQRTpi", REAL, FORM_NUMBER, 1.1283791670955126, true},
    {"#SQRT2", REAL, FORM_NUMBER, 1.4142135623730951, true},
    {"#SQRT3", REAL, FORM_NUMBER, 1.7320508075688772, true},
    {"#1_SQRT2", REAL, FORM_NUMBER, 0.7071067811865476, true},
    {"#SQRT1_2", REAL, FORM_NUMBER, 0.7071067811865476, true},
    {"#E", REAL, FORM_NUMBER, 2.718281828459045, true},
    {"#e", REAL, FORM_NUMBER, 2.718281828459045, true},
    {"#EULER", REAL, FORM_NUMBER, 2.718281828459045, true},
    {"#NAPIER", REAL, FORM_NUMBER, 2.718281828459045, true},
    {"#LOG2E", REAL, FORM_NUMBER, 1.4426950408889634, false},
    {"#LOG2e", REAL, FORM_NUMBER, 1.4426950408889634, false},
    {"#LOG10E", REAL, FORM_NUMBER, 0.4342944819032518, false},
    {"#LOG10e", REAL, FORM_NUMBER, 0.4342944819032518, false},
    {"#LN2", REAL, FORM_NUMBER, 0.6931471805599453, false},
    {"#LOGE2", REAL, FORM_NUMBER, 0.6931471805599453, false},
    {"#LOGe2", REAL, FORM_NUMBER, 0.6931471805599453, false},
    {"#LN10", REAL, FORM_NUMBER, 2.302585092994046, false},
    {"#LOGE10", REAL, FORM_NUMBER, 2.302585092994046, false},
    {"#LOGe10", REAL, FORM_NUMBER, 2.302585092994046, false},
    {"F", INTEGER, FORM_BOOLEAN, 0, false},
    {"#F", INTEGER, FORM_BOOLEAN, 0, false},
    {"#FALSE", INTEGER, FORM_BOOLEAN, 0, false},
    {"T", INTEGER, FORM_BOOLEAN, 1, false},
    {"#T", INTEGER, FORM_BOOLEAN, 1, false},
    {"#TRUE", INTEGER, FORM_BOOLEAN, 1, false},
    // the function codes of CIRCULAR
    {"#ATANH", INTEGER, CODE, -7, false},
    {"#ACOSH", INTEGER, CODE, -6, false},
    {"#ASINH", INTEGER, CODE, -5, false},
    {"#SQRTX2m1", INTEGER, CODE, -4, false},
    {"#ATAN", INTEGER, CODE, -3, false},
    {"#ACOS", INTEGER, CODE, -2, false},
    {"#ASIN", INTEGER, CODE, -1, false},
    {"#SQRT1mX2", INTEGER, CODE, 0, false},
    {"#END", INTEGER, CODE, 0, false},
    {"#SIN", INTEGER, CODE, 1, false},
    {"#COS", INTEGER, CODE, 2, false},
    {"#TAN", INTEGER, CODE, 3, false},
    {"#SQRTX2p1", INTEGER, CODE, 4, false},
    {"#SINH", INTEGER, CODE, 5, false},
    {"#COSH", INTEGER, CODE, 6, false},
    {"#TANH", INTEGER, CODE, 7, false},
};

}  // namespace

// The two bound a half-open range over the static table, so the pointers stay valid and nobody
// frees them.
const namedconstant* constantsbegin() { return std::begin(constants); }
const namedconstant* constantsend() { return std::end(constants); }

// The text needs no terminating zero, since its length is given. The row found for "-#PI" is that
// of #PI, with the positive value: the caller has to pass the sign on to constantelement. Empty
// text or a lone "-" finds nothing, as no row has an empty word.
const namedconstant* findconstant(const char* text, size_t length) {
    bool negated = length > 0 && text[0] == '-';
    const char* word = negated ? text + 1 : text;
    size_t wordlength = negated ? length - 1 : length;
    for (const namedconstant& c : constants)
        if (std::strlen(c.word) == wordlength && std::memcmp(c.word, word, wordlength) == 0)
            return negated && !c.negatable ? nullptr : &c;
    return nullptr;
}

// Does not check whether the constant may be negated; findconstant has refused such text before.
// The name is not set here, and readsbackbyname turns down an element without one.
element constantelement(const namedconstant& c, bool negated) {
    element e{};
    e.kind = c.kind;
    e.form = c.form;
    e.attributes = NAMED;
    double value = negated ? -c.value : c.value;
    if (c.kind == REAL)
        e.value.real = value;
    else
        e.value.integer = static_cast<int64_t>(value);
    return e;
}

// Reads the element's name again and compares the outcome with what the element holds now: one
// named "-#PI" passes with -3.141592653589793, and fails once its value has changed.
bool readsbackbyname(const element& e) {
    if (!(e.attributes & NAMED) || !e.name) return false;
    size_t length = stringlength(e.name);
    const namedconstant* c = findconstant(e.name, length);
    if (!c) return false;
    // The first character exists, since a name that was found is not empty.
    element read = constantelement(*c, e.name[0] == '-');
    // The kinds must agree before the values are compared, as the kind decides which member of the
    // value is read.
    if (read.kind != e.kind || read.form != e.form) return false;
    // Reals must be exactly equal, without tolerance, so a rounded value doesn't pass for the
    // constant.
    return e.kind == REAL ? read.value.real == e.value.real : read.value.integer == e.value.integer;
}
