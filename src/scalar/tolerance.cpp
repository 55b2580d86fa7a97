// The comparison tolerance of a scalar function: #CT brought back to a real
// between 0 and 1 before it is read.
#include <cmath>

#include "frame_common.h"
#include "tavrin/support.h"

namespace {

double clamped(double x) {
    if (x > 1.0) return 1.0;
    if (x < 0.0) return 0.0;
    return x;  // NaN too
}

// The first element repaired, or false for one that makes #CT start again.
bool repairedelement(const element& e, element& out) {
    out = e;
    switch (e.kind) {
    case REAL:
        out.value.real = clamped(e.value.real);
        return true;
    case INTEGER:
        out.value.real = e.value.integer > 0 ? 1.0 : 0.0;
        break;
    case COMPLEX:  // the word in the value position: the real part
        out.value.real = clamped(e.value.complex_[0]);
        break;
    case QUATERNION:  // the components begin in the name's place
        out.name = nullptr;
        out.value.real = clamped(e.quaternion[1]);
        break;
    case OCTONION:
        out.value.real = clamped(e.value.octonion[0]);
        break;
    default:  // subarrays, characters, files: no number to read
        return false;
    }
    out.kind = REAL;
    out.form = FORM_LOGICAL;
    if (!(out.attributes & NAMED)) out.name = nullptr;
    return true;
}

// Lets go of what the old first element owned and its repair does not keep.
void releaseold(element& old, const element& repaired) {
    if (old.kind == OCTONION) {
        double* payload = old.value.octonion;
        drop(payload);
    }
    bool kept = repaired.name && repaired.name == old.name;
    if (ownsname(old) && !kept) {
        char* name = old.name;
        drop(name);
    }
    if (old.kind == SUBARRAY) dereferencedataelems(&old, 1);
}

// #CT becomes the scalar holding e alone.
void makescalar(space& ct, const element& e) {
    element* block = nullptr;
    try {
        block = newelements(1);
    } catch (...) {
        if (e.name) {
            char* name = e.name;
            drop(name);
        }
        throw;
    }
    *block = e;
    space old = ct;
    ct.rank = 0;
    ct.flags = ISSCALAR | HASREAL;
    ct.shape_pointer = nullptr;
    ct.elements = 1;
    ct.data_pointer = block;
    dereferencepoint(&old);
}

// A data block of #CT's own, so that the values that share it keep theirs.
void ownblock(space& ct) {
    if (blockcount(ct.data_pointer) == 1) return;
    uint32_t n = ct.elements ? ct.elements : 1;
    element* block = newelements(n);
    for (uint32_t i = 0; i < n; i++) block[i] = ct.data_pointer[i];
    try {
        referencedataelems(block, n);
    } catch (...) {
        drop(block);
        throw;
    }
    element* shared = ct.data_pointer;
    ct.data_pointer = block;
    drop(shared);
}

}  // namespace

// #CT as the interpreter starts with it.
element starttolerance() {
    element e{};
    e.kind = REAL;
    e.form = FORM_LOGICAL;
    e.attributes = NAMED;
    e.name = stringdup("#CT");
    e.value.real = 1e-15;
    return e;
}

double repairedtolerance(space* quads) {
    space& ct = quads[QUAD_CT];
    if (ct.rank < 0) return 1e-15;  // a cell is no value to repair
    const element* e = ct.data_pointer;
    if (e && e->kind == REAL && (std::isnan(e->value.real) || clamped(e->value.real) == e->value.real))
        return e->value.real;

    wait_for_coprocessors();  // a running job may hold #CT's block
    element repaired;
    bool number = e && repairedelement(*e, repaired);
    if (!number) {
        makescalar(ct, starttolerance());
        return 1e-15;
    }
    if (e->kind == REAL) {
        ownblock(ct);
        ct.data_pointer[0].value.real = repaired.value.real;
        return repaired.value.real;
    }
    if (ct.rank != 0 || ct.elements != 1) {
        if (repaired.name) take(repaired.name);
        makescalar(ct, repaired);
        return repaired.value.real;
    }
    ownblock(ct);
    element old = ct.data_pointer[0];
    ct.data_pointer[0] = repaired;
    releaseold(old, repaired);
    ct.flags = ISSCALAR | HASREAL;
    return repaired.value.real;
}
