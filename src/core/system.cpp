// Version, build and internals texts, and the debugging dumps of flag words
// and space descriptors.
#include "tavrin/system.h"

#include <cfloat>
#include <cstdarg>

#include "build_description.h"
#include "tavrin/exception.h"
#include "tavrin/printer.h"

// Builds texts that describe the interpreter and writes dumps of its values for debugging. The
// version and build texts are formatted into fresh blocks handed to the caller, while the size
// tables and the dumps go straight to a FILE. A space is dumped in stages: first its flag word,
// then its kind, then its text or its shape, then its reference counts, and last its printed
// value.
static const char NOTICE[] = "An interactive interpreter for a stack-based array language.";

// Formats twice: the first vsnprintf writes nothing and only returns the length, the second fills
// a newblock block of that length plus one for the NUL. The result belongs to the caller.
__attribute__((format(printf, 1, 2))) static char* formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    char* text = static_cast<char*>(newblock(static_cast<size_t>(length) + 1));
    // The measuring pass used up the argument list, so it has to be started again before the
    // second pass reads it.
    va_start(arguments, format);
    vsnprintf(text, static_cast<size_t>(length) + 1, format, arguments);
    va_end(arguments);
    return text;
}

char* version() {
    return formatted("\n\n-- %s version %s [build %d] %s --\n\n%s\n\n", "Tavrin 0.8",
                     "n0.0 smp0.7", 4, "64-bit", NOTICE);
}

char* system_architecture() {
    return formatted("%s at %s with\n %s", build_platform, build_time, build_compile_command);
}

namespace {
struct sizeline {
    const char* name;
    int bytes;
};
}  // namespace

// The sizes are those of the element layout the language describes, not of
// our own structures.
static const sizeline STRUCTURESIZES[] = {
    {"data element (common size)", 48},
    {"ascii", 24},
    {"unicode", 24},
    {"integer", 24},
    {"real", 24},
    {"complex", 32},
    {"quaternion", 40},
    {"octonion", 88},
    {"file", 40},
    {"continuation", 40},
    {"subarray", 24},
    {"filler", 16},
};

// Bytes of the bare value, without any surrounding structure: a quaternion is four reals of 8
// bytes, hence 32.
static const sizeline PRECISIONS[] = {
    {"character", 1}, {"integer", 8}, {"real", 8}, {"complex", 16}, {"quaternion", 32}, {"octonion", 64},
};

static const sizeline MACHINESIZES[] = {
    {"unsigned char", static_cast<int>(sizeof(unsigned char))},
    {"unsigned short int", static_cast<int>(sizeof(unsigned short))},
    {"unsigned int", static_cast<int>(sizeof(unsigned int))},
    {"unsigned long int", static_cast<int>(sizeof(unsigned long))},
};

// N is deduced from the table itself, so a row added to a table is printed without a count to
// update.
template <size_t N> static void sizelines(FILE* f, const char* heading, const sizeline (&lines)[N]) {
    fputs(heading, f);
    for (const sizeline& line : lines) fprintf(f, "\t %s: %d\n", line.name, line.bytes);
}

void internals(FILE* f) {
    sizelines(f, "Structure sizes:\n\n", STRUCTURESIZES);
    sizelines(f, "\nIndividual element sizes (precisions):\n\n", PRECISIONS);
    fputc('\n', f);
    sizelines(f, "Computer internal integer sizes:\n\n", MACHINESIZES);
    fputs("\n(All sizes are in bytes.)\n", f);
    fputc('\n', f);

    fputs("Computer implementation precision data:\n\n", f);
    fprintf(f, "\tGreatest INTEGER value = %ld\n\n", static_cast<long>(INTEGER_LIMIT));
    // This is 2^53 - 1: up to it every integer has its own double, with none shared by a
    // neighbour.
    fprintf(f, "\tGreatest integer REAL value = %.16lg\n", 9007199254740991.0);
    fprintf(f, "\tREAL value precision = %.16lg\n", 1e-15);
    fprintf(f, "\t\tprecision in decimal numbers = %lg digits\n", 15.59);
    // Half of DBL_EPSILON is 2^-53, about 1.11e-16, the largest relative error of rounding to
    // nearest.
    fprintf(f, "\t\teps = %lg\n", DBL_EPSILON / 2);
    fprintf(f, "\t\tomega = %lg\n", DBL_MAX);
    fputs("\n\n", f);
}

namespace {
struct flagname {
    uint32_t bit;
    const char* name;
};
}  // namespace

// The order in which the flag dump names the bits; CONDITIONAL, with YES or
// NO, comes before ISOPERATOR, which is last.
#define FLAG(bit) {bit, #bit}
static const flagname FLAGNAMES[] = {
    FLAG(ISVARIABLE), FLAG(ISLOCAL), FLAG(ISADDRESS), FLAG(ISFUNCTION), FLAG(INOUT),
    FLAG(COMPLEXED), FLAG(GLOBAL), FLAG(GLOBALCHANGE), FLAG(STRUCTURED), FLAG(HASASCII),
    FLAG(HASUNICODE), FLAG(HASINTEGER), FLAG(HASREAL), FLAG(HASCOMPLEX), FLAG(HASQUATERNION),
    FLAG(HASOCTONION), FLAG(HASFUNCTION), FLAG(ISSCALAR), FLAG(ISONEELEMENT), FLAG(ISVECTOR),
    FLAG(ISARRAY), FLAG(ISSTRUCTURE), FLAG(ISEMPTY), FLAG(HASFILE), FLAG(ISPROBABLE),
    FLAG(SAMERANK), FLAG(LEFTSCALAR),
};
#undef FLAG

// Each set bit that has a row adds its name, so one word may give several; a bit without a row
// goes unmentioned. A word of 0, which also ends a function's code, prints END.
void detail_type(uint32_t flags, FILE* f) {
    fputc(' ', f);
    if (flags == 0) fputs(" END", f);
    for (const flagname& flag : FLAGNAMES)
        if (flags & flag.bit) fprintf(f, " %s", flag.name);
    // YES is looked at only under CONDITIONAL, which is why this pair cannot be a plain row of the
    // table.
    if (flags & CONDITIONAL) fputs(flags & YES ? " CONDITIONAL YES" : " CONDITIONAL NO", f);
    if (flags & ISOPERATOR) fputs(" ISOPERATOR", f);
    fputc('\n', f);
    // Flushed here, the flag line is out before at() goes on to follow the space's pointers.
    fflush(f);
}

// A null payload has no block to count, so -777 stands for it in the dumps.
int64_t refr(const void* payload) { return payload ? blockcount(payload) : -777; }

static void describekind(const space& s, FILE* f) {
    // Only ranks from RANK_END to 1 have a text in Ranks, RANK_END itself at index 0; this test
    // keeps the index below within them. Other ranks are printed as numbers.
    if (s.rank >= 2 || s.rank < RANK_END) {
        fprintf(f, "rank %d depth %d,", s.rank, s.depth);
        return;
    }
    fputs(Ranks[s.rank - RANK_END], f);
    if (s.rank == RANK_FUNCTION)
        fprintf(f, " arguments %d, locals %d,", s.arguments, s.locals);
    else
        fprintf(f, " depth %d,", s.depth);
}

void at(const space& s, FILE* f) {
    detail_type(s.flags, f);
    describekind(s, f);
    fprintf(f, " elements %u ", s.elements);
    bool textual = s.flags & (ISVARIABLE | ISADDRESS | ISFUNCTION | ISOPERATOR);
    if (textual) {
        if (s.text) {
            writecounted(f, s.text);
            fputc('\n', f);
        }
    } else {
        // A 2 by 3 array gives "shape: [ 2 3 ]"; without a shape block the brackets stay empty.
        fputs(" shape: [ ", f);
        if (s.shape_pointer)
            for (int k = 0; k < s.rank; k++)
                fprintf(f, "%ld ", static_cast<long>(s.shape_pointer[k].value.integer));
        fputs("]\n", f);
    }
    fprintf(f, "refr(data_pointer) %ld, refr(shape_pointer) %ld",
            static_cast<long>(refr(s.data_pointer)), static_cast<long>(refr(s.shape_pointer)));
    if (!textual) {
        if (s.shape_pointer)
            fprintf(f, ", refr(shape_pointer) %ld\n", static_cast<long>(refr(s.shape_pointer)));
        else
            fputs(", refr(shape_pointer) NONE\n", f);
    }
    printout(f, "\n", PRECISE, s);
    fputs("\n\n", f);
}
