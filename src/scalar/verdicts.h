// The verdicts of the families that order or compare plain numbers
// (MINIMUM, MAXIMUM, RESIDUE, LESS, NOTGREATER): one table over the kind
// that a loop examines first and the kind it examines second, set by three
// things a function chooses: the numeric kinds it has a rule for, the
// numeric kinds it refuses with 994, and whether characters pair with
// characters.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "dyadic_frame.h"

// A set of element kinds, one bit per kind.
constexpr uint32_t kinds(std::initializer_list<uint32_t> list) {
    uint32_t set = 0;
    for (uint32_t kind : list) set |= 1u << kind;
    return set;
}

struct kindtable {
    uint32_t rule;        // numeric kinds with a rule
    uint32_t restricted;  // numeric kinds refused with 994
    bool characters;      // ascii pairs with ascii
};

enum class kindclass { other, subarray, ascii, unicode, number, restricted };

constexpr kindclass classify(uint32_t kind, kindtable table) {
    if (kind == SUBARRAY) return kindclass::subarray;
    if (kind == ASCII) return table.characters ? kindclass::ascii : kindclass::other;
    if (kind == UNICODE) return kindclass::unicode;
    if (kind > OCTONION) return kindclass::other;
    if (table.rule & (1u << kind)) return kindclass::number;
    if (table.restricted & (1u << kind)) return kindclass::restricted;
    return kindclass::other;
}

// Which kind of the pair (L, R) a loop examines first: the array's in the
// homogeneous extension loop, the scalar's in the general one, L's where
// both or only R are mixed (L is then held), R's where only L is mixed and
// in the homogeneous same-rank loop.
constexpr bool leftfirst(pair_shape shape) {
    switch (shape.loop) {
    case EXTENSION_HOMOGENEOUS: return shape.orientation == PAIR_RIGHTSCALAR;
    case EXTENSION_GENERAL: return shape.orientation == PAIR_LEFTSCALAR;
    case SAMERANK_GENERAL:
    case SAMERANK_RIGHT_MIXED: return true;
    default: return false;
    }
}

constexpr uint32_t generalverdict(kindclass first, kindclass second) {
    using enum kindclass;
    switch (first) {
    case other: return 162;
    case subarray: return second == other ? 162 : NESTED;
    case unicode:
    case restricted: return 994;
    case ascii:
        return second == subarray ? NESTED : second == ascii ? COMPUTE : second == unicode ? 994 : 162;
    case number:
        return second == subarray ? NESTED : second == number ? COMPUTE : second == restricted ? 994 : 162;
    }
    return 162;
}

// The homogeneous loops know their operands hold no subarray: meeting one
// there is either impossible (991) or refused.
template <kindtable T> constexpr uint32_t familyverdict(uint32_t kl, uint32_t kr, pair_shape shape) {
    using enum kindclass;
    bool lfirst = leftfirst(shape);
    uint32_t firstkind = lfirst ? kl : kr;
    kindclass first = classify(firstkind, T), second = classify(lfirst ? kr : kl, T);
    if (shape.loop == EXTENSION_HOMOGENEOUS) {
        if (first == subarray || (first == number && second == subarray)) return 991;
        if (first == ascii) return second == ascii ? COMPUTE : 162;
    } else if (shape.loop == SAMERANK_HOMOGENEOUS) {
        if (first == subarray || first == restricted || second == subarray) return 162;
        if (first == number && second == restricted) return firstkind == INTEGER ? 994 : 162;
    }
    return generalverdict(first, second);
}

// A kind examined once for the loop, before any pair.
template <kindtable T> constexpr uint32_t familyheld(uint32_t kind, pair_shape) {
    switch (classify(kind, T)) {
    case kindclass::other: return 162;
    case kindclass::unicode:
    case kindclass::restricted: return 994;
    default: return COMPUTE;
    }
}
