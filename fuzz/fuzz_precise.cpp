// libFuzzer target: a value made from the input's bytes is printed in
// precise mode, the text is translated back, and the literal it gives must
// be the same value: the same characters, and numbers of every bit in every
// part (NaN as NaN). The printer writes a number in its simplest kind, so a
// number may come back with its zero trailing parts dropped, and a zero
// without its sign.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/space.h"
#include "tavrin/symtab.h"

namespace {

constexpr uint32_t KINDS[] = {ASCII, INTEGER, REAL, COMPLEX, QUATERNION, OCTONION};
constexpr uint32_t MOSTELEMENTS = 16;

// The input read from its start; past its end every byte is 0.
struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint64_t word() {
        uint64_t w = 0;
        for (int k = 0; k < 8; k++) w = w << 8 | byte();
        return w;
    }
    double real() {
        uint64_t w = word();
        double d;
        std::memcpy(&d, &w, sizeof d);
        return d;
    }
};

double* partsof(element& e) {
    switch (e.kind) {
    case COMPLEX: return e.value.complex_;
    case QUATERNION: return e.quaternion;
    case OCTONION: return e.value.octonion;
    default: return &e.value.real;
    }
}

int partcount(uint32_t kind) {
    return kind == COMPLEX ? 2 : kind == QUATERNION ? 4 : kind == OCTONION ? 8 : 1;
}

element makeelement(reader& in) {
    element e{};
    e.kind = KINDS[in.byte() % 6];
    e.form = e.kind == ASCII ? 0 : FORM_NUMBER;
    if (e.kind == ASCII) {
        e.value.ascii = static_cast<unsigned char>(32 + in.byte() % 95);
    } else if (e.kind == INTEGER) {
        // longer integer literals read back as reals
        e.value.integer = static_cast<int64_t>(in.word()) >> 32;
    } else {
        if (e.kind == OCTONION) e.value.octonion = newoctonion();
        double* p = partsof(e);
        for (int k = 0; k < partcount(e.kind); k++) p[k] = in.real();
    }
    return e;
}

space makevalue(reader& in) {
    uint32_t n = 2 + in.byte() % MOSTELEMENTS;
    space s = newvector(n);
    for (uint32_t i = 0; i < n; i++) s.data_pointer[i] = makeelement(in);
    finishvalue(s);
    return s;
}

bool samedouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A number's eight parts, the missing ones 0; integers are exact doubles here.
void eightparts(element& e, double* parts) {
    for (int k = 0; k < 8; k++) parts[k] = 0;
    if (e.kind == INTEGER) {
        parts[0] = static_cast<double>(e.value.integer);
        return;
    }
    for (int k = 0; k < partcount(e.kind); k++) parts[k] = partsof(e)[k];
}

bool sameelement(element x, element y) {
    if (x.kind == ASCII || y.kind == ASCII) return x.kind == y.kind && x.value.ascii == y.value.ascii;
    double a[8], b[8];
    eightparts(x, a);
    eightparts(y, b);
    for (int k = 0; k < 8; k++)
        if (!samedouble(a[k], b[k])) return false;
    return true;
}

bool samevalue(const space& a, const space& b) {
    if (a.rank != b.rank || a.elements != b.elements) return false;
    for (uint32_t i = 0; i < a.elements; i++)
        if (!sameelement(a.data_pointer[i], b.data_pointer[i])) return false;
    return true;
}

std::string precise(const space& s) {
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    if (!stream) abort();
    disass(stream, "", 0, PRECISE, s);
    fclose(stream);
    std::string printed(text, length);
    free(text);
    return printed;
}

symbol* table = nullptr;
scope* names = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    table = makehashtab();
    names = makemeaning(table);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reader in{data, size};
    space value = makevalue(in);
    std::string sentence = precise(value) + " .";
    static space area[AREACELLS];
    FILE* text = fmemopen(sentence.data(), sentence.size(), "r");
    if (!text) abort();
    int cells = fill(area, names, quads, text, nullptr, 0);
    fclose(text);
    if (cells != 2 || !samevalue(value, area[0])) {
        std::fputs("precise text that does not read back:\n", stderr);
        std::fwrite(sentence.data(), 1, sentence.size(), stderr);
        std::fputc('\n', stderr);
        abort();
    }
    for (space* cell = area; cell->flags; cell++) {
        dereferencepoint(cell);
        *cell = space{};
    }
    dereferencepoint(&value);
    return 0;
}
