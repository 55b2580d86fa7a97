// The in-line folds of the reductions: ADD, SUBTRACT, MULTIPLY and DIVIDE
// over plain numbers, combined here in double precision (integers exactly)
// without pushing an element or calling the function. Their results differ
// from the functions' by design: ADD over mixed kinds gives the smallest
// kind that holds the sums, and DIVIDE is always real.
#include <cmath>
#include <cstring>

#include "reduction.h"
#include "tavrin/instructions.h"
#include "tavrin/scalarframe.h"

namespace {

// ------------------------------------------------------------ components
template <uint32_t K> constexpr int parts = K == COMPLEX ? 2 : K == QUATERNION ? 4 : 8;

// The pointer leads into the element itself, or for an OCTONION to its separate block, so it is
// valid only while the element is.
template <uint32_t K> inline const double* components(const element& e) {
    if constexpr (K == COMPLEX) return e.value.complex_;
    else if constexpr (K == QUATERNION) return e.quaternion;
    else return e.value.octonion;
}

// The sign of e_i · e_j, whose unit is e_(i xor j); its upper left corner
// is Hamilton's table of the quaternions.
constexpr signed char UNITSIGN[8][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1},     {1, -1, 1, -1, 1, -1, -1, 1}, {1, -1, -1, 1, 1, 1, -1, -1},
    {1, 1, -1, -1, 1, -1, 1, -1}, {1, -1, -1, -1, -1, 1, 1, 1}, {1, 1, -1, 1, -1, -1, -1, 1},
    {1, 1, 1, -1, -1, 1, -1, -1}, {1, -1, 1, 1, -1, -1, 1, -1},
};

// r = x · a over P components, each part summed from the first factor on.
template <int P> void hyperproduct(const double* x, const double* a, double* r) {
    for (int k = 0; k < P; k++) {
        double sum = x[0] * a[k];
        // The partner index i xor k stays below P because P is a power of two. For k = 1 and P = 4
        // the terms are x0·a1 + x1·a0 + x2·a3 - x3·a2. Since r is written while x and a are still
        // being read, it must not overlap either.
        for (int i = 1; i < P; i++) sum += UNITSIGN[i][i ^ k] * (x[i] * a[i ^ k]);
        r[k] = sum;
    }
}

// Zero imaginary parts get branches of their own so that they are never multiplied by an infinity.
// With x = inf + 2i and a = 3, the full formula would compute 0·inf and make the imaginary part
// NaN; the second branch gives inf + 6i.
inline void complexproduct(const double* x, const double* a, double* r) {
    double xr = x[0], xi = x[1], ar = a[0], ai = a[1];
    if (xi != 0 && ai != 0) {
        r[0] = xr * ar - xi * ai;
        r[1] = ai * xr + ar * xi;
        // Opposing infinities, as in (inf + inf i)·(1 + i), make the real part inf - inf. Any part
        // that comes out NaN is stored as positive infinity, in this branch only.
        for (int p = 0; p < 2; p++)
            if (std::isnan(r[p])) r[p] = INFINITY;
    } else if (xi != 0) {
        r[0] = xr * ar, r[1] = xi * ar;
    } else if (ai != 0) {
        r[0] = ar * xr, r[1] = xr * ai;
    } else {
        r[0] = ar * xr, r[1] = 0;
    }
}

// Multiplies x by the conjugate of a and by the reciprocal of |a|². For (1 + 2i) ÷ (1 + i), s is
// 0.5 and the result 1.5 + 0.5i. When both imaginary parts are zero a single real division is
// used, which rounds once.
inline void complexquotient(const double* x, const double* a, double* r) {
    double xr = x[0], xi = x[1], ar = a[0], ai = a[1];
    if (xi != 0 && ai != 0) {
        double s = 1 / (ai * ai + ar * ar);
        r[0] = (xi * ai + xr * ar) * s, r[1] = (ar * xi - xr * ai) * s;
    } else if (xi != 0) {
        double s = 1 / (ar * ar);
        r[0] = (xr * ar) * s, r[1] = (ar * xi) * s;
    } else if (ai == 0) {
        r[0] = xr / ar, r[1] = 0;
    } else {
        double s = 1 / (ai * ai + ar * ar);
        r[0] = (xr * ar) * s, r[1] = -(xr * ai) * s;
    }
}

// Written-out x · ā ÷ |a|², with the conjugate on the right, so that r · a gives x back.
// Quaternion products do not commute, so swapping the factors would give a different quotient.
inline void quaternionquotient(const double* x, const double* a, double* r) {
    double s = 1 / (a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]);
    r[0] = (x[0] * a[0] + x[1] * a[1] + x[2] * a[2] + x[3] * a[3]) * s;
    r[1] = (x[1] * a[0] - x[0] * a[1] + x[3] * a[2] - x[2] * a[3]) * s;
    r[2] = (x[2] * a[0] - x[0] * a[2] + x[1] * a[3] - x[3] * a[1]) * s;
    r[3] = (x[3] * a[0] - x[0] * a[3] + x[2] * a[1] - x[1] * a[2]) * s;
}

// x · ā ÷ |a|²
inline void octonionquotient(const double* x, const double* a, double* r) {
    double conjugate[8], norm = 0;
    for (int p = 0; p < 8; p++) norm += a[p] * a[p];
    conjugate[0] = a[0];
    for (int p = 1; p < 8; p++) conjugate[p] = -a[p];
    // The conjugate is a local copy, so the accumulator behind a stays unchanged while r is
    // filled.
    hyperproduct<8>(x, conjugate, r);
    double s = 1 / norm;
    for (int p = 0; p < 8; p++) r[p] *= s;
}

// One step x op a of a right-to-left fold, x the element.
template <uint16_t OP, uint32_t K> inline void step(const double* x, const double* a, double* r) {
    if constexpr (OP == ADD || OP == SUBTRACT) {
        for (int p = 0; p < parts<K>; p++) r[p] = OP == ADD ? a[p] + x[p] : x[p] - a[p];
    } else if constexpr (OP == MULTIPLY) {
        if constexpr (K == COMPLEX) complexproduct(x, a, r);
        else hyperproduct<parts<K>>(x, a, r);
    } else {
        if constexpr (K == COMPLEX) complexquotient(x, a, r);
        else if constexpr (K == QUATERNION) quaternionquotient(x, a, r);
        else octonionquotient(x, a, r);
    }
}

// ---------------------------------------------------------------- results
inline element plain(uint32_t kind) {
    element e{};
    e.kind = kind;
    e.form = FORM_NUMBER;
    return e;
}

inline element realresult(double value) {
    element e = plain(REAL);
    e.value.real = value;
    return e;
}

// An integral value within the integer range is an integer; NaN is not.
inline bool integerrange(double value) {
    return std::fabs(value) <= static_cast<double>(INTEGER_LIMIT) && value == std::trunc(value);
}

// The range test comes before the cast because converting a double that int64_t cannot hold is
// undefined. 6.0 becomes INTEGER 6, while 2.5, an infinity or a NaN stays REAL.
inline element numberresult(double value) {
    if (!integerrange(value)) return realresult(value);
    element e = plain(INTEGER);
    e.value.integer = static_cast<int64_t>(value);
    return e;
}

template <uint32_t K> element hyperresult(const double* r) {
    element e = plain(K);
    // An octonion does not fit in the element, so the result gets a new block of its own; the
    // parts are copied because r is the caller's local array.
    if constexpr (K == COMPLEX) std::memcpy(e.value.complex_, r, 2 * sizeof(double));
    else if constexpr (K == QUATERNION) std::memcpy(e.quaternion, r, 4 * sizeof(double));
    else std::memcpy(e.value.octonion = newoctonion(), r, 8 * sizeof(double));
    return e;
}

// ------------------------------------------------------------ the groups
// Integers accumulate exactly in 64 bits: a group holds fewer than 2^31
// elements of magnitude below 2^32, so neither a sum nor an alternating
// difference can leave that range.
template <uint16_t OP> element integergroup(const groups& gr, uint32_t g) {
    // Needs at least one element in the group, or this would wrap; reducealong returns early when
    // the axis length is zero.
    uint32_t last = gr.n - 1;
    if constexpr (OP == ADD) {
        int64_t a = gr.x(g, 0).value.integer;
        for (uint32_t k = 1; k < gr.n; k++) a += gr.x(g, k).value.integer;
        return numberresult(static_cast<double>(a));
    } else if constexpr (OP == SUBTRACT) {
        int64_t a = gr.x(g, last).value.integer;
        // Right to left with x on the left: 10 4 3 gives 4 - 3 = 1, then 10 - 1 = 9. The test
        // looks at k before decrementing it, so the body sees last - 1 down to 0, and a group of
        // one skips it.
        for (uint32_t k = last; k-- > 0;) a = gr.x(g, k).value.integer - a;
        return numberresult(static_cast<double>(a));
    } else if constexpr (OP == MULTIPLY) {
        int64_t a = gr.x(g, last).value.integer;
        uint32_t k = last;
        while (k-- > 0) {
            int64_t product;
            if (__builtin_mul_overflow(gr.x(g, k).value.integer, a, &product)) break;
            a = product;
        }
        // A loop that ran to its end leaves k wrapped to UINT32_MAX. After a break, k is the
        // element whose product overflowed and a still holds the product of those to its right, so
        // the real fold resumes at k without losing a factor.
        if (k == UINT32_MAX) return numberresult(static_cast<double>(a));
        // beyond 64 bits the rest of the product is a real
        double real = static_cast<double>(gr.x(g, k).value.integer) * static_cast<double>(a);
        while (k-- > 0) real = static_cast<double>(gr.x(g, k).value.integer) * real;
        // Stays REAL even if a later factor brings it back into range: 0, 2^31, 2^31, 2^31
        // overflows at the second element and ends as REAL 0.
        return realresult(real);
    } else {
        // Converting before dividing keeps fractions and lets a zero divisor follow floating-point
        // rules instead of trapping. 8 4 2 gives 8 ÷ (4 ÷ 2) = 4, returned as a REAL.
        double a = static_cast<double>(gr.x(g, last).value.integer);
        for (uint32_t k = last; k-- > 0;) a = static_cast<double>(gr.x(g, k).value.integer) / a;
        return realresult(a);
    }
}

// Unlike the integer fold, this keeps the kind: a whole sum such as 1.5 + 1.5 remains REAL 3.
template <uint16_t OP> element realgroup(const groups& gr, uint32_t g) {
    uint32_t last = gr.n - 1;
    if constexpr (OP == ADD) {
        double a = gr.x(g, 0).value.real;
        for (uint32_t k = 1; k < gr.n; k++) a += gr.x(g, k).value.real;
        return realresult(a);
    } else {
        double a = gr.x(g, last).value.real;
        for (uint32_t k = last; k-- > 0;) {
            double x = gr.x(g, k).value.real;
            a = OP == SUBTRACT ? x - a : OP == MULTIPLY ? x * a : x / a;
        }
        return realresult(a);
    }
}

template <uint16_t OP, uint32_t K> element hypergroup(const groups& gr, uint32_t g) {
    double a[parts<K>];
    uint32_t first = OP == ADD ? 0 : gr.n - 1;
    std::memcpy(a, components<K>(gr.x(g, first)), sizeof a);
    auto fold = [&](uint32_t k) {
        // Each step writes to a separate array, since products and quotients read every part of a
        // after the first part of r is stored.
        double r[parts<K>];
        step<OP, K>(components<K>(gr.x(g, k)), a, r);
        std::memcpy(a, r, sizeof a);
    };
    if constexpr (OP == ADD)
        for (uint32_t k = 1; k < gr.n; k++) fold(k);
    else
        for (uint32_t k = first; k-- > 0;) fold(k);
    // The kind stays K even when the upper parts cancel: (1 + 2i) + (1 - 2i) is still COMPLEX
    // here, whereas mixedgroup would reduce it to INTEGER 2.
    return hyperresult<K>(a);
}

template <uint16_t OP, uint32_t K> element foldgroup(const groups& gr, uint32_t g) {
    if constexpr (K == INTEGER) return integergroup<OP>(gr, g);
    else if constexpr (K == REAL) return realgroup<OP>(gr, g);
    else return hypergroup<OP, K>(gr, g);
}

template <uint16_t OP, uint32_t K>
void foldall(const groups& gr, element* result, unwritten& left) {
    for (uint32_t g = 0; g < gr.c; g++) {
        result[g] = foldgroup<OP, K>(gr, g);
        // Moves on only after the cell is stored, so if a later group throws, reducealong's
        // releasepartial knows which cells were filled.
        left.from = g + 1;
    }
}

template <uint16_t OP>
void foldkind(uint32_t kind, const groups& gr, element* result, unwritten& left, space** top,
              space* instruction) {
    switch (kind) {
    case INTEGER: return foldall<OP, INTEGER>(gr, result, left);
    case REAL: return foldall<OP, REAL>(gr, result, left);
    case COMPLEX: return foldall<OP, COMPLEX>(gr, result, left);
    case QUATERNION: return foldall<OP, QUATERNION>(gr, result, left);
    case OCTONION: return foldall<OP, OCTONION>(gr, result, left);
    default: refuse(994, top, instruction);
    }
}

using kindfold = void (*)(uint32_t kind, const groups& gr, element* result, unwritten& left,
                          space** top, space* instruction);

// The in-line fold of each function whose line says INLINEFOLD.
template <uint16_t OP> constexpr kindfold inlined() {
    // The group folds treat any OP other than ADD, SUBTRACT and MULTIPLY as a division, so setting
    // INLINEFOLD on a further function needs a branch for it first.
    if constexpr ((Functionfacts[OP].fold & INLINEFOLD) != 0) return foldkind<OP>;
    else return nullptr;
}

// Indexed by opcode, so the lines of instructions.def must stand in opcode order; functions
// without an in-line fold hold a null pointer.
constexpr kindfold Inlinefolds[OPCODES] = {
#define INSTRUCTION(name, type, operands, code, handler, function) inlined<name>(),
#include "tavrin/instructions.def"
#undef INSTRUCTION
    nullptr,
};

// ADD over mixed kinds: eight sums, and the smallest kind that holds them
// (a NaN sum counts as a non-zero part).
element mixedgroup(const groups& gr, uint32_t g, space** top, space* instruction) {
    double s[8] = {};
    for (uint32_t k = 0; k < gr.n; k++) {
        const element& x = gr.x(g, k);
        switch (x.kind) {
        case INTEGER: s[0] += static_cast<double>(x.value.integer); break;
        case REAL: s[0] += x.value.real; break;
        case COMPLEX: s[0] += x.value.complex_[0], s[1] += x.value.complex_[1]; break;
        case QUATERNION:
            for (int p = 0; p < 4; p++) s[p] += x.quaternion[p];
            break;
        case OCTONION:
            for (int p = 0; p < 8; p++) s[p] += x.value.octonion[p];
            break;
        case SUBARRAY: refuse(991, top, instruction);
        default: refuse(994, top, instruction);
        }
    }
    // Tested from the largest kind down. Adding 1, 2 + 3i and 0 - 3i leaves s[0] = 3 and the rest
    // zero, so the result is INTEGER 3.
    if (s[4] != 0 || s[5] != 0 || s[6] != 0 || s[7] != 0) return hyperresult<OCTONION>(s);
    if (s[2] != 0 || s[3] != 0) return hyperresult<QUATERNION>(s);
    if (s[1] == 0) return numberresult(s[0]);
    return hyperresult<COMPLEX>(s);
}

}  // namespace

void addmixed(const groups& gr, element* result, unwritten& left, space** top, space* instruction) {
    for (uint32_t g = 0; g < gr.c; g++) {
        result[g] = mixedgroup(gr, g, top, instruction);
        left.from = g + 1;
    }
}

// The first element's kind selects the fold for the whole operand, so all elements must share it
// and there must be at least one. The table entry is called unchecked: choosepath comes here only
// for functions with INLINEFOLD and operands flagged neither STRUCTURED nor COMPLEXED.
void inlinefold(uint16_t function, const groups& gr, element* result, unwritten& left, space** top,
                space* instruction) {
    Inlinefolds[function](gr.data[0].kind, gr, result, left, top, instruction);
}
