// DEAL: K distinct integers drawn from the N consecutive integers that
// start at the index origin, from the main generator.
#include <cmath>
#include <new>
#include <unordered_set>
#include <vector>

#include "elements.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/math.h"
#include "tavrin/symtab.h"

namespace {

constexpr double MODULUS = 2147483647.0;

// A real within the tolerance of a non-negative integer, taken as that
// integer; false when it is none or lies beyond the integer range.
bool nearinteger(double x, double tolerance, int64_t& result) {
    if (!(x >= 0)) return false;
    double taken;
    if (x <= MODULUS && std::floor(x) == std::ceil(x - tolerance))
        taken = std::floor(x);
    else if (std::ceil(x) == std::floor(x + tolerance))
        taken = std::ceil(x);
    else
        return false;
    if (taken > MODULUS) return false;
    result = static_cast<int64_t>(taken);
    return true;
}

// N and K from the operands, or the message that refuses them.
int counts(const element& n, const element& k, double tolerance, int64_t& nn, int64_t& kk) {
    if (n.kind == INTEGER && k.kind == INTEGER && n.value.integer >= 0 && k.value.integer >= 0) {
        nn = n.value.integer;
        kk = k.value.integer;
        return 0;
    }
    if (n.kind != REAL) return 144;
    if (!nearinteger(n.value.real, tolerance, nn)) return 42;
    if (k.kind == INTEGER) {
        kk = k.value.integer;
        return kk < 0 ? 42 : 0;
    }
    if (k.kind != REAL) return 144;
    return nearinteger(k.value.real, tolerance, kk) ? 0 : 42;
}

// The values drawn so far: a bit per candidate when the population is not
// much larger than the deal, else a hash set.
struct drawn {
    int64_t origin;
    bool dense;
    std::vector<bool> bits;
    std::unordered_set<int64_t> set;
};

drawn nonedrawn(int64_t origin, int64_t population, int64_t deal) {
    drawn seen{origin, population <= 64 * deal + 4096, {}, {}};
    if (seen.dense)
        seen.bits.resize(static_cast<size_t>(population));
    else
        seen.set.reserve(static_cast<size_t>(deal));
    return seen;
}

// Records the value; false when it was drawn before.
bool newdraw(drawn& seen, int64_t value) {
    if (!seen.dense) return seen.set.insert(value).second;
    auto bit = seen.bits[static_cast<size_t>(value - seen.origin)];
    if (bit) return false;
    bit = true;
    return true;
}

// K distinct draws: origin + floor(N * g / (origin + 2147483647)), drawn
// again on a repeat. A negative origin keeps the divisor of origin 0, so
// that every candidate stays in the population.
void dealinto(element* data, int64_t nn, int64_t kk, int64_t origin) {
    double divisor = origin >= 0 ? static_cast<double>(origin) + MODULUS : MODULUS;
    drawn seen = nonedrawn(origin, nn, kk);
    for (int64_t l = 0; l < kk; l++) {
        int64_t candidate;
        do {
            double g = static_cast<double>(PRNGS(&prngs_seed));
            candidate = origin + static_cast<int64_t>(std::floor(static_cast<double>(nn) * g / divisor));
        } while (!newdraw(seen, candidate));
        data[l].kind = INTEGER;
        data[l].form = FORM_NUMBER;
        data[l].value.integer = candidate;
    }
}

}  // namespace

// N is below, K on top; the result takes N's slot. Nothing moves until
// both are accepted, so that a refusal leaves them as they were.
flow deal_instruction(activation& act, space* cell) {
    const space& population = sp[-1];
    const space& deal = sp[0];
    for (const space* s : {&population, &deal})
        if (s->rank < 0 || !(s->flags & SCALARLIKE) || !s->data_pointer) return errorexit(42, cell);
    int64_t nn = 0;
    int64_t kk = 0;
    double tolerance = comparisontolerance(act.quads);
    if (int code = counts(population.data_pointer[0], deal.data_pointer[0], tolerance, nn, kk))
        return errorexit(code, cell);
    if (kk > nn) return errorexit(43, cell);
    int64_t origin = indexorigin(act.quads);
    if (origin + nn - 1 > INTEGER_LIMIT) return errorexit(42, cell);
    space result = newvector(static_cast<uint32_t>(kk));
    try {
        if (kk > 0) dealinto(result.data_pointer, nn, kk, origin);
    } catch (const std::bad_alloc&) {
        dereferencepoint(&result);
        exceptionjump();
    }
    finishvalue(result);
    result.flags |= ISPROBABLE;
    popvalue();
    dereferencepoint(sp);
    *sp = result;
    operations += static_cast<double>(kk);
    return NEXT;
}
