// Scalar rules whose optional traits do not match what their traits name,
// one per CASE: each must fail to compile with the message that names the
// trait, and the well-formed pair of rules must compile.
#include "dyadic_frame.h"
#include "monadic_frame.h"

struct MonadicRule {
#if defined(CASE_MISSPELT)
    static constexpr uint32_t traits = TOLERANT;
    static constexpr bool tolerent = true;
#elif defined(CASE_UNNAMED)
    static constexpr bool unmarked(uint32_t) { return true; }
#elif defined(CASE_WRONGFORM)
    static constexpr uint32_t traits = JUDGES;
    static constexpr uint32_t judged = HASASCII;
    static uint32_t judge(const element& source, int extra) { return source.form + extra; }
#elif defined(CASE_DYADICONLY)
    static constexpr uint32_t traits = PROBABLE;
#else
    static constexpr uint32_t traits = TOLERANT | STAYS;
    static constexpr bool tolerant = true;
    static bool stays(const space& operand) { return operand.rank == 0; }
#endif
};

struct DyadicRule {
#if defined(CASE_DYADICMISSPELT)
    static constexpr uint32_t traits = SCALARVERDICT;
    static uint32_t scalarverdit(const element&, pair_shape) { return 0; }
#else
    static constexpr uint32_t traits = VALIDATED;
    static constexpr bool validated(uint32_t, uint32_t, bool rightscalar) { return rightscalar; }
#endif
};

static_assert(monadictraits<MonadicRule>());
static_assert(dyadictraits<DyadicRule>());
