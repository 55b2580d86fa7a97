// The reduction frame that REDUCE and REDUCELASTAXIS share, and REDUCE, the
// reduction along the first axis.
//
// Every check runs before the operand changes; the result is built in a new
// block and a local descriptor and installed at the end, so an error leaves
// the operand as it was. Functions without an in-line fold take each group
// by their own pair steps as far as these go (as the calls would), and are
// called for the rest through the stack above the operand, with the nested
// mark, so that no call hands work to the coprocessors and every step's
// result is complete when it is taken.
#include "reduction.h"
#include "tavrin/globals.h"
#include "tavrin/instructions.h"
#include "tavrin/reduction.h"
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"
#include "tavrin/scalarframe.h"

namespace {

enum class foldpath { stack, addmixed, inline_ };

// The function's fold (its line's foldway, instructions.h) over these elements.
foldpath choosepath(uint8_t way, uint32_t flags) {
    if (!(way & INLINEFOLD) || (flags & STRUCTURED)) return foldpath::stack;
    if (flags & COMPLEXED) return way & MIXEDSUM ? foldpath::addmixed : foldpath::stack;
    return foldpath::inline_;
}

// ------------------------------------------------------ through the stack
struct stackfold {
    const groups& gr;
    space* base;  // the operand's slot; the fold works in the two above it
    dyadic_function f;
    fold_function pairs;  // the function's own steps, as far as they go
    space* instruction;
    space* quads;
};

// A plain element goes in as a scalar of its own, which the function may
// consume; a subarray as a copy of the value it holds. An element that a
// step made goes in with what it owns.
void push(space* slot, const element& e, bool made = false) {
    if (e.kind == SUBARRAY) {
        *slot = *e.value.subarray;
        referencepoint(slot);
        return;
    }
    element* cell = newelements(1);
    *cell = e;
    if (!made) referencedataelems(cell, 1);
    *slot = space{};
    slot->flags = ISSCALAR | contentflags(cell, 1);
    slot->elements = 1;
    slot->data_pointer = cell;
}

// The function combines slot 1 (left) with slot 2 (right) into slot 1.
void call(const stackfold& fold) {
    space* top = fold.base + 2;
    fold.f(&top, fold.instruction, fold.quads, -2);
}

// The function's own steps fold the group as far as they go, chunk by
// chunk, and the calls take the rest from there. A group of one element
// goes through the stack, which gives what the element holds.
foldrun pairsteps(const stackfold& fold, uint32_t g, bool lefttoright) {
    const groups& gr = fold.gr;
    foldrun run{&gr.data[g * gr.groupstride], gr.n, gr.itemstride, lefttoright,
                gr.x(g, lefttoright ? 0 : gr.n - 1), 1, 1, fold.instruction, fold.quads, 0, 0.0};
    if (gr.n < 2 || !fold.pairs) return run;
    while (run.done < gr.n) {
        run.until = chunkend(run.done, gr.n);
        fold.pairs(run);
        if (run.done < run.until) break;
        pollsignals();
    }
    countwork(true, run.flops, run.steps);
    return run;
}

void foldgroup(const stackfold& fold, uint32_t g, bool lefttoright, const foldrun& run) {
    space* slot1 = fold.base + 1;
    space* slot2 = fold.base + 2;
    uint32_t n = fold.gr.n;
    push(slot1, run.accumulator, run.done > 1);
    if (lefttoright) {
        for (uint32_t k = run.done; k < n; k++) {
            push(slot2, fold.gr.x(g, k));
            call(fold);
        }
        return;
    }
    for (uint32_t k = n - run.done; k-- > 0;) {
        *slot2 = *slot1;
        *slot1 = space{};
        push(slot1, fold.gr.x(g, k));
        call(fold);
    }
}

// The running result in slot 1 becomes result cell `out`: a scalar gives
// its element, anything else is held as a subarray.
void takeresult(space* slot1, element& out) {
    if (slot1->rank == 0 && slot1->data_pointer) {
        giveupelement(*slot1, out);
        return;
    }
    space* holder = newholder();
    *holder = *slot1;
    out = element{};
    out.kind = SUBARRAY;
    out.value.subarray = holder;
    *slot1 = space{};
}

// A slot may hold a copy of a function that a subarray held: its code
// table was counted when it went in, like any value's blocks.
void releaseslots(space* base) {
    for (space* slot : {base + 1, base + 2}) {
        dereferencepoint(slot);
        *slot = space{};
    }
}

void foldstack(const stackfold& fold, bool lefttoright, element* result, unwritten& left) {
    fold.base[1] = fold.base[2] = space{};  // nothing above the top is owned
    uint32_t c = fold.gr.c;
    try {
        for (uint32_t i = 0; i < c; i++) {
            uint32_t g = lefttoright ? i : c - 1 - i;
            foldrun run = pairsteps(fold, g, lefttoright);
            if (run.done == fold.gr.n && run.done > 1) {
                result[g] = run.accumulator;  // made by a step, with what it owns
            } else {
                foldgroup(fold, g, lefttoright, run);
                takeresult(fold.base + 1, result[g]);
            }
            left = lefttoright ? unwritten{g + 1, c} : unwritten{0, g};
        }
    } catch (...) {
        releaseslots(fold.base);
        throw;
    }
}

// ------------------------------------------------------------- the frame
struct axisplan {
    int32_t axis;  // the folded axis
    groups gr;
};

axisplan planaxis(const space& operand, foldaxis along) {
    int32_t axis = along == foldaxis::first ? 0 : operand.rank - 1;
    uint32_t n = static_cast<uint32_t>(operand.shape_pointer[axis].value.integer);
    uint32_t c = n ? operand.elements / n : 0;
    groups gr{operand.data_pointer, n, c, 0, 0};
    if (along == foldaxis::first)
        gr.groupstride = n, gr.itemstride = 1;
    else
        gr.groupstride = 1, gr.itemstride = c;
    return {axis, gr};
}

// The result's shape: the operand's axes without the folded one. Along the
// last axis a shape block that the operand alone holds is cut in place when
// the result is installed; otherwise a new block is made now.
element* newresultshape(const space& operand, int32_t axis, bool cutinplace) {
    int32_t rank = operand.rank - 1;
    if (rank == 0 || cutinplace) return nullptr;
    element* shape = newshape(rank);
    for (int32_t k = 0, from = 0; k < rank; k++, from++) {
        if (from == axis) from++;
        shape[k] = operand.shape_pointer[from];
    }
    return shape;
}

void fold(foldpath path, const groups& gr, space** top, space* instruction, space* quads,
          element* result, unwritten& left) {
    uint16_t code = instruction->second;
    if (path == foldpath::addmixed) return addmixed(gr, result, left, top, instruction);
    if (path == foldpath::inline_) return inlinefold(code, gr, result, left, top, instruction);
    stackfold through{gr, *top, Scalarfunctions[code].dyadic, Scalarfunctions[code].fold, instruction, quads};
    foldstack(through, Functionfacts[code].fold & FROMTHELEFT, result, left);
}

// Installs the result over the operand and lets the operand's old blocks go.
void install(space* operand, element* block, uint32_t c, element* shape, bool cutinplace) {
    space entry = *operand;
    int32_t rank = entry.rank - 1;
    if (cutinplace)
        shape = static_cast<element*>(Reallocate(entry.shape_pointer, rank * sizeof(element)));
    space result = entry;
    result.rank = rank;
    result.shape_pointer = shape;
    result.elements = c;
    result.bounds = {0, static_cast<int32_t>(c) - 1};
    result.data_pointer = block;
    finishvalue(result);
    space old = entry;
    if (cutinplace) old.shape_pointer = nullptr;
    *operand = result;
    dereferencepoint(&old);
}

// What every reduction leaves as it is, before its function is judged: an
// empty value (there is no identity element) and a scalar.
bool leftasis(space** top, space* instruction) {
    const space* operand = *top;
    if (operand->rank >= 0 && !operand->data_pointer) return true;
    if (operand->flags & ISADDRESS) refuse(145, top, instruction);
    if (operand->rank < 0) refuse(994, top, instruction);
    return operand->rank == 0 || operand->elements == 0;
}

}  // namespace

void reducealong(space** top, space* instruction, space* quads, foldaxis along) {
    if (leftasis(top, instruction)) return;
    space* operand = *top;
    axisplan plan = planaxis(*operand, along);
    if (plan.gr.n == 0) return;

    uint8_t way = factsof(instruction->second).fold;
    if (!(way & FOLDS)) refuse(79, top, instruction);
    if (!(way & TAKESCHARACTERS) && (operand->flags & (HASASCII | HASUNICODE))) refuse(75, top, instruction);
    foldpath path = choosepath(way, operand->flags);
    if (path == foldpath::stack && operand + 2 > stacktop) refuse(806, top, instruction);

    operations += static_cast<double>(plan.gr.n) * plan.gr.c;
    uint32_t c = plan.gr.c;
    bool cutinplace = along == foldaxis::last && operand->rank > 1 && blockcount(operand->shape_pointer) == 1;
    element* shape = newresultshape(*operand, plan.axis, cutinplace);
    element* block = nullptr;
    unwritten left{0, c};
    try {
        block = newelementsraw(c);
        fold(path, plan.gr, top, instruction, quads, block, left);
        install(operand, block, c, shape, cutinplace);
        flopos = from_coprocessor[0].current_flops.load(std::memory_order_relaxed);
    } catch (...) {
        if (block) releasepartial(block, c, left.from, left.end);
        drop(shape);
        throw;
    }
}

void reducewithoutfold(space** top, space* instruction) {
    if (!leftasis(top, instruction)) refuse(79, top, instruction);
}

void reduce(space** top, space* instruction, space* quads) {
    reducealong(top, instruction, quads, foldaxis::first);
}
