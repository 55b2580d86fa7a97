// ENLIST and MATCH: the walks over nested values that flatten them and that
// compare two of them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "nesting.h"
#include "tavrin/exception.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/refderef.h"
#include "tavrin/sentences.h"
#include "tavrin/structural.h"

namespace {

// ------------------------------------------------------------------ ENLIST
// Counts stop growing once they pass the largest count a value can have.
constexpr uint64_t TOOMANY = static_cast<uint64_t>(INTEGER_LIMIT) + 1;

struct enlisting {
    uint32_t flags;  // the union of the flag words of the nested values
    space** top;
    space* cell;
};

// The leaves below `count` elements; a subarray counts its own leaves.
uint64_t enlist1(enlisting& walk, const element* data, uint32_t count, uint32_t level) {
    uint64_t leaves = 0;
    for (uint32_t i = 0; i < count && leaves < TOOMANY; i++) {
        const element& e = data[i];
        if (e.kind != SUBARRAY) {
            leaves++;
            continue;
        }
        if (level == NESTLIMIT) refuse(TOODEEP, walk.top, walk.cell);
        const space& inner = *e.value.subarray;
        leaves += enlist1(walk, inner.data_pointer, elementcount(inner), level + 1);
        walk.flags |= inner.flags;
    }
    return std::min(leaves, TOOMANY);
}

// Copies the leaves below `count` elements into `to`, depth first, and
// gathers their kinds; returns the place behind the last one. The copies
// take no references here.
element* enlist2(element* to, const element* data, uint32_t count, uint32_t& kinds) {
    for (uint32_t i = 0; i < count; i++) {
        const element& e = data[i];
        if (e.kind == SUBARRAY) {
            const space& inner = *e.value.subarray;
            to = enlist2(to, inner.data_pointer, elementcount(inner), kinds);
        } else {
            kinds |= elementflag(e.kind);
            std::memcpy(static_cast<void*>(to++), &e, sizeof(element));
        }
    }
    return to;
}

// The nested values pass on what does not describe elements (ISPROBABLE);
// the kinds are the leaves' own, since a nested value's COMPLEXED may count
// its subarrays as a kind, which leaves no longer are.
space leafvector(uint32_t flags, uint32_t kinds, element* data, uint32_t leaves) {
    space v{};
    v.rank = 1;
    v.depth = 1;
    v.elements = leaves;
    v.bounds = {0, static_cast<int32_t>(leaves - 1)};
    v.data_pointer = data;
    v.flags = (flags & ~(PRODUCEDBITS | SHAPEBITS | ISSTRUCTURE)) | shapeflags(1, leaves) |
              complexedrule(kinds, leaves);
    return v;
}

// ------------------------------------------------------------------- MATCH
// Two reals agree when both are NaN or when they are equal (+0 and -0 too).
bool samereal(double a, double b) {
    addflops0(1);
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool samereals(const double* a, const double* b, int n) {
    for (int k = 0; k < n; k++)
        if (!((std::isnan(a[k]) && std::isnan(b[k])) || a[k] == b[k])) return false;
    return true;
}

// Equal plain elements of one kind; unicode characters and files never are.
bool samevalue(const element& l, const element& r) {
    switch (l.kind) {
    case ASCII: return l.value.ascii == r.value.ascii;
    case INTEGER: return l.value.integer == r.value.integer;
    case REAL: return samereal(l.value.real, r.value.real);
    case COMPLEX: return samereals(l.value.complex_, r.value.complex_, 2);
    case QUATERNION: return samereals(l.quaternion, r.quaternion, 4);
    case OCTONION: return samereals(l.value.octonion, r.value.octonion, 8);
    default: return false;
    }
}

struct points {
    uint64_t possible, matched;
};

struct matching {
    space** top;
    space* cell;
};

// Two points per position of the larger value: one for the kind, one for
// the value; a nested pair scores by its own elements instead.
points match(const matching& walk, const space& left, const space& right, uint32_t level) {
    from_coprocessor[0].current_flops.store(1.0, std::memory_order_relaxed);
    uint32_t nl = elementcount(left), nr = elementcount(right);
    points p{2 * static_cast<uint64_t>(std::max(nl, nr)), 0};
    uint32_t common = std::min(nl, nr);
    for (uint32_t i = 0; i < common; i++) {
        const element& l = left.data_pointer[i];
        const element& r = right.data_pointer[i];
        bool ls = l.kind == SUBARRAY, rs = r.kind == SUBARRAY;
        if (ls && rs) {
            if (level == NESTLIMIT) refuse(TOODEEP, walk.top, walk.cell);
            points inner = match(walk, *l.value.subarray, *r.value.subarray, level + 1);
            p.possible += inner.possible - 2;  // wraps back for an empty pair
            p.matched += inner.matched;
        } else if (ls) {
            p.possible += 2 * static_cast<uint64_t>(elementcount(*l.value.subarray));
        } else if (rs) {
            p.possible += 2 * static_cast<uint64_t>(elementcount(*r.value.subarray));
        } else if (l.kind == r.kind) {
            p.matched += 1 + samevalue(l, r);
        }
    }
    return p;
}

// Two cells are the same when the writers write them as the same text: two
// functions when their cells are, two addresses when their names and
// scopes are. A cell is never the same as a value.
bool samecells(const space& left, const space& right) {
    if (left.rank != right.rank) return false;
    std::string l, r;
    if (!printedtext(PRECISE, left, &l) || !printedtext(PRECISE, right, &r)) exceptionjump();
    return l == r;
}

bool exactmatch(const matching& walk, const space& left, const space& right, uint32_t level) {
    from_coprocessor[0].current_flops.store(0.0, std::memory_order_relaxed);
    if (left.rank < 0 || right.rank < 0) return samecells(left, right);
    uint32_t n = elementcount(left);
    if (n != elementcount(right)) return false;
    for (uint32_t i = 0; i < n; i++) {
        const element& l = left.data_pointer[i];
        const element& r = right.data_pointer[i];
        if (l.kind != r.kind) return false;
        if (l.kind == SUBARRAY) {
            if (level == NESTLIMIT) refuse(TOODEEP, walk.top, walk.cell);
            if (!exactmatch(walk, *l.value.subarray, *r.value.subarray, level + 1)) return false;
        } else if (!samevalue(l, r)) {
            return false;
        }
    }
    return true;
}

bool sameaxes(const space& left, const space& right, int32_t rank) {
    for (int32_t k = 0; k < rank; k++)
        if (left.shape_pointer[k].value.integer != right.shape_pointer[k].value.integer) return false;
    return true;
}

}  // namespace

void enlist(space** top, space* cell) {
    space* value = *top;
    enlisting walk{value->flags, top, cell};
    uint64_t leaves = enlist1(walk, value->data_pointer, elementcount(*value), 0);
    if (leaves > static_cast<uint64_t>(INTEGER_LIMIT)) refuse(146, top, cell);
    auto n = static_cast<uint32_t>(leaves);
    space result{};
    if (n == 0) {
        result = emptyvector();
    } else {
        element* data = newelementsraw(n);
        element* shape = nullptr;
        uint32_t kinds = 0;
        try {
            shape = newelements(1);
            enlist2(data, value->data_pointer, elementcount(*value), kinds);
            referencedataelems(data, n);
        } catch (...) {
            freeblock(data);  // its copies took no references
            if (shape) drop(shape);
            throw;
        }
        shape[0].kind = INTEGER;
        shape[0].form = FORM_NUMBER;
        shape[0].value.integer = n;
        result = leafvector(walk.flags, kinds, data, n);
        result.shape_pointer = shape;
    }
    operations += n;
    dereferencepoint(value);
    *value = result;
}

void matchvalues(space** top, space* cell) {
    space* right = *top;
    space* left = right - 1;
    matching walk{top, cell};
    uint32_t nl = elementcount(*left), nr = elementcount(*right);
    space result{};
    if (cell->second == EXACT) {
        operations += std::max(nl, nr);
        bool cells = left->rank < 0 || right->rank < 0;
        bool same = cells ? samecells(*left, *right)
                          : nl == nr && left->depth == right->depth && left->rank == right->rank &&
                                sameaxes(*left, *right, left->rank) && exactmatch(walk, *left, *right, 0);
        result = makeinteger(same ? 1 : 0, FORM_BOOLEAN);
    } else {
        points p = match(walk, *left, *right, 0);
        operations += static_cast<double>(p.possible) * 0.5;
        p.possible += static_cast<uint64_t>(std::max(left->rank, right->rank)) + 2;
        p.matched += (left->depth == right->depth) + (left->rank == right->rank);
        int32_t axes = std::min(left->rank, right->rank);
        for (int32_t k = 0; k < axes; k++)
            p.matched += left->shape_pointer[k].value.integer == right->shape_pointer[k].value.integer;
        result = makereal(static_cast<double>(p.matched) / static_cast<double>(p.possible),
                          FORM_LOGICAL);
    }
    dereferencepoint(right);
    *right = space{};
    dereferencepoint(left);
    *left = result;
    *top = left;
}
