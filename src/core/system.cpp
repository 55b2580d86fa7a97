// Version, build and internals texts, and the debugging dumps of flag words
// and space descriptors.
#include "tavrin/system.h"

#include <cfloat>
#include <cstdarg>

#include "tavrin/exception.h"
#include "tavrin/printer.h"

static const char NOTICE[] = "An interactive interpreter for a stack-based array language.";

__attribute__((format(printf, 1, 2))) static char* formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    char* text = static_cast<char*>(newblock(static_cast<size_t>(length) + 1));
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
    return formatted("%s at %s with\n %s", TAVRIN_PLATFORM, TAVRIN_BUILD_TIME,
                     TAVRIN_COMPILE_COMMAND);
}

// The sizes are those of the element layout the language describes, not of
// our own structures.
void internals(FILE* f) {
    fputs("Structure sizes:\n\n", f);
    fprintf(f, "\t data element (common size): %d\n", 48);
    fprintf(f, "\t ascii: %d\n", 24);
    fprintf(f, "\t unicode: %d\n", 24);
    fprintf(f, "\t integer: %d\n", 24);
    fprintf(f, "\t real: %d\n", 24);
    fprintf(f, "\t complex: %d\n", 32);
    fprintf(f, "\t quaternion: %d\n", 40);
    fprintf(f, "\t octonion: %d\n", 88);
    fprintf(f, "\t file: %d\n", 40);
    fprintf(f, "\t continuation: %d\n", 40);
    fprintf(f, "\t subarray: %d\n", 24);
    fprintf(f, "\t filler: %d\n", 16);

    fputs("\nIndividual element sizes (precisions):\n\n", f);
    fprintf(f, "\t character: %d\n", 1);
    fprintf(f, "\t integer: %d\n", 8);
    fprintf(f, "\t real: %d\n", 8);
    fprintf(f, "\t complex: %d\n", 16);
    fprintf(f, "\t quaternion: %d\n", 32);
    fprintf(f, "\t octonion: %d\n", 64);
    fputc('\n', f);

    fputs("Computer internal integer sizes:\n\n", f);
    fprintf(f, "\t unsigned char: %d\n", static_cast<int>(sizeof(unsigned char)));
    fprintf(f, "\t unsigned short int: %d\n", static_cast<int>(sizeof(unsigned short)));
    fprintf(f, "\t unsigned int: %d\n", static_cast<int>(sizeof(unsigned int)));
    fprintf(f, "\t unsigned long int: %ld\n", static_cast<long>(sizeof(unsigned long)));
    fputs("\n(All sizes are in bytes.)\n", f);
    fputc('\n', f);

    fputs("Computer implementation precision data:\n\n", f);
    fprintf(f, "\tGreatest INTEGER value = %ld\n\n", static_cast<long>(INTEGER_LIMIT));
    fprintf(f, "\tGreatest integer REAL value = %.16lg\n", 9007199254740991.0);
    fprintf(f, "\tREAL value precision = %.16lg\n", 1e-15);
    fprintf(f, "\t\tprecision in decimal numbers = %lg digits\n", 15.59);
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
static const flagname FLAGNAMES[] = {
    {ISVARIABLE, "ISVARIABLE"},     {ISLOCAL, "ISLOCAL"},
    {ISADDRESS, "ISADDRESS"},       {ISFUNCTION, "ISFUNCTION"},
    {INOUT, "INOUT"},               {COMPLEXED, "COMPLEXED"},
    {GLOBAL, "GLOBAL"},             {GLOBALCHANGE, "GLOBALCHANGE"},
    {STRUCTURED, "STRUCTURED"},     {HASASCII, "HASASCII"},
    {HASUNICODE, "HASUNICODE"},     {HASINTEGER, "HASINTEGER"},
    {HASREAL, "HASREAL"},           {HASCOMPLEX, "HASCOMPLEX"},
    {HASQUATERNION, "HASQUATERNION"}, {HASOCTONION, "HASOCTONION"},
    {HASFUNCTION, "HASFUNCTION"},   {ISSCALAR, "ISSCALAR"},
    {ISONEELEMENT, "ISONEELEMENT"}, {ISVECTOR, "ISVECTOR"},
    {ISARRAY, "ISARRAY"},           {ISSTRUCTURE, "ISSTRUCTURE"},
    {ISEMPTY, "ISEMPTY"},           {HASFILE, "HASFILE"},
    {ISPROBABLE, "ISPROBABLE"},     {SAMERANK, "SAMERANK"},
    {LEFTSCALAR, "LEFTSCALAR"},
};

void detail_type(uint32_t flags, FILE* f) {
    fputc(' ', f);
    if (flags == 0) fputs(" END", f);
    for (const flagname& flag : FLAGNAMES)
        if (flags & flag.bit) fprintf(f, " %s", flag.name);
    if (flags & CONDITIONAL) fputs(flags & YES ? " CONDITIONAL YES" : " CONDITIONAL NO", f);
    if (flags & ISOPERATOR) fputs(" ISOPERATOR", f);
    fputc('\n', f);
    fflush(f);
}

int64_t refr(const void* payload) { return payload ? blockcount(payload) : -777; }

static void describekind(const space& s, FILE* f) {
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
    PrintOut = 1;
    disass(f, "\n", 0, PRECISE, s);
    PrintOut = 0;
    fputs("\n\n", f);
}
