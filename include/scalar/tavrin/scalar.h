// The calling forms of the scalar functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavrin/coprocessor.h"
#include "tavrin/instructions.h"
#include "tavrin/space.h"

// copy: 0 lets the result reuse an operand's data block whose count is 1,
// 1 asks for a new block; a nested call passes the caller's flag minus 2.
using monadic_function = void (*)(space* top, space* instruction, space* quads, int copy);
using random_function = void (*)(space* top, space* instruction, space* quads, int copy,
                                 int64_t* state);
// The right operand is *top, the left one below it; the result replaces
// the left operand and *top moves down one space.
using dyadic_function = void (*)(space** top, space* instruction, space* quads, int copy);

// An empty operand gives the other one as the result, in the left one's
// slot: an empty right operand leaves the left one, an empty left one the
// right. Beside a hidden constant on the right (the function code of a word
// written with one operand) an empty left one stays, as under a monadic
// function. Whether an operand was empty; *top is then the left slot.
bool emptygivesother(space** top, bool hiddenright);

// A run of a reduction's fold: the n elements data[k * stride], folded as
// the calls of the function on two scalars would fold them, the running
// result on the left from the first element on (lefttoright), else the
// element on the left from the last one down. The fold of a dyadic function
// takes the run on from `done` elements (the first counted) towards `until`
// as far as its own pair steps go without a call: plain elements whose
// pairs it computes and cannot fail on, and no octonion. It counts the
// steps and their flops; the rest of the run is the caller's.
struct foldrun {
    const element* data;
    uint32_t n;
    size_t stride;
    bool lefttoright;
    element accumulator;  // the running result: a copy of the first element until a step
    uint32_t done;
    uint32_t until;
    space* instruction;
    space* quads;  // its comparison tolerance, for a function that reads it
    uint32_t steps;
    double flops;
};
using fold_function = void (*)(foldrun& run);

// The dyadic functions: each main side beside its fold.
void power(space** top, space* instruction, space* quads, int copy);
void power(foldrun& run);
void logarithm(space** top, space* instruction, space* quads, int copy);
void logarithm(foldrun& run);
void binomial(space** top, space* instruction, space* quads, int copy);
void binomial(foldrun& run);
void add(space** top, space* instruction, space* quads, int copy);
void add(foldrun& run);
void subtract(space** top, space* instruction, space* quads, int copy);
void subtract(foldrun& run);
void multiply(space** top, space* instruction, space* quads, int copy);
void multiply(foldrun& run);
void divide(space** top, space* instruction, space* quads, int copy);
void divide(foldrun& run);
void residue(space** top, space* instruction, space* quads, int copy);
void residue(foldrun& run);
void minimum(space** top, space* instruction, space* quads, int copy);
void minimum(foldrun& run);
void maximum(space** top, space* instruction, space* quads, int copy);
void maximum(foldrun& run);
void circular(space** top, space* instruction, space* quads, int copy);
void circular(foldrun& run);
// AND, OR: the names `and` and `or` are taken by the language.
void and_(space** top, space* instruction, space* quads, int copy);
void and_(foldrun& run);
void or_(space** top, space* instruction, space* quads, int copy);
void or_(foldrun& run);
void nand(space** top, space* instruction, space* quads, int copy);
void nand(foldrun& run);
void nor(space** top, space* instruction, space* quads, int copy);
void nor(foldrun& run);
void less(space** top, space* instruction, space* quads, int copy);
void less(foldrun& run);
void identical(space** top, space* instruction, space* quads, int copy);
void identical(foldrun& run);
void notidentical(space** top, space* instruction, space* quads, int copy);
void notidentical(foldrun& run);
void notgreater(space** top, space* instruction, space* quads, int copy);
void notgreater(foldrun& run);
void notless(space** top, space* instruction, space* quads, int copy);
void notless(foldrun& run);
void greater(space** top, space* instruction, space* quads, int copy);
void greater(foldrun& run);
void strongand(space** top, space* instruction, space* quads, int copy);
void strongand(foldrun& run);
void strongor(space** top, space* instruction, space* quads, int copy);
void strongor(foldrun& run);
void strongnand(space** top, space* instruction, space* quads, int copy);
void strongnand(foldrun& run);
void strongnor(space** top, space* instruction, space* quads, int copy);
void strongnor(foldrun& run);
void equivalent(space** top, space* instruction, space* quads, int copy);
void equivalent(foldrun& run);
void notequivalent(space** top, space* instruction, space* quads, int copy);
void notequivalent(foldrun& run);

void ceiling(space* top, space* instruction, space* quads, int copy);
void conjugate(space* top, space* instruction, space* quads, int copy);
void direction(space* top, space* instruction, space* quads, int copy);
void flooring(space* top, space* instruction, space* quads, int copy);
void magnitude(space* top, space* instruction, space* quads, int copy);
void negative(space* top, space* instruction, space* quads, int copy);
void reciprocal(space* top, space* instruction, space* quads, int copy);
void signum(space* top, space* instruction, space* quads, int copy);
void Truncate(space* top, space* instruction, space* quads, int copy);
void binary(space* top, space* instruction, space* quads, int copy);
void number(space* top, space* instruction, space* quads, int copy);
void polar(space* top, space* instruction, space* quads, int copy);
void deg(space* top, space* instruction, space* quads, int copy);
void rad(space* top, space* instruction, space* quads, int copy);
void cartesian(space* top, space* instruction, space* quads, int copy);
void exponential(space* top, space* instruction, space* quads, int copy);
void naturallog(space* top, space* instruction, space* quads, int copy);
void pitimes(space* top, space* instruction, space* quads, int copy);
void factorial(space* top, space* instruction, space* quads, int copy);
void roll(space* top, space* instruction, space* quads, int copy, int64_t* prng);
// RANDOM: the name `random` is the C library's.
void Random(space* top, space* instruction, space* quads, int copy, int64_t* prng);

// NOT: the name `not` is taken by the language.
void not_(space* top, space* instruction, space* quads, int copy);
void logical(space* top, space* instruction, space* quads, int copy);
void boolean(space* top, space* instruction, space* quads, int copy, int64_t* prng);
void probably(space* top, space* instruction, space* quads, int copy, int64_t* prng);
void contradiction(space* top, space* instruction, space* quads, int copy);
void isboolean(space* top, space* instruction, space* quads, int copy);
void islogical(space* top, space* instruction, space* quads, int copy);
void ispolar(space* top, space* instruction, space* quads, int copy);
void iscartesian(space* top, space* instruction, space* quads, int copy);
void isbinary(space* top, space* instruction, space* quads, int copy);
void isnumber(space* top, space* instruction, space* quads, int copy);

// Worker halves: the slice of a handed-off job on worker `slot`
// (coprocessor.h gives the calling forms).
void vec_power(space** operand, space* instruction, space* quads, unsigned slot);
void vec_logarithm(space** operand, space* instruction, space* quads, unsigned slot);
void vec_binomial(space** operand, space* instruction, space* quads, unsigned slot);
void vec_add(space** operand, space* instruction, space* quads, unsigned slot);
void vec_subtract(space** operand, space* instruction, space* quads, unsigned slot);
void vec_multiply(space** operand, space* instruction, space* quads, unsigned slot);
void vec_divide(space** operand, space* instruction, space* quads, unsigned slot);
void vec_ceiling(space* operand, space* instruction, space* quads, unsigned slot);
void vec_residue(space** operand, space* instruction, space* quads, unsigned slot);
void vec_minimum(space** operand, space* instruction, space* quads, unsigned slot);
void vec_maximum(space** operand, space* instruction, space* quads, unsigned slot);
void vec_circular(space** operand, space* instruction, space* quads, unsigned slot);
void vec_and(space** operand, space* instruction, space* quads, unsigned slot);
void vec_or(space** operand, space* instruction, space* quads, unsigned slot);
void vec_nand(space** operand, space* instruction, space* quads, unsigned slot);
void vec_nor(space** operand, space* instruction, space* quads, unsigned slot);
void vec_less(space** operand, space* instruction, space* quads, unsigned slot);
void vec_identical(space** operand, space* instruction, space* quads, unsigned slot);
void vec_notidentical(space** operand, space* instruction, space* quads, unsigned slot);
void vec_notgreater(space** operand, space* instruction, space* quads, unsigned slot);
void vec_notless(space** operand, space* instruction, space* quads, unsigned slot);
void vec_greater(space** operand, space* instruction, space* quads, unsigned slot);
void vec_strongand(space** operand, space* instruction, space* quads, unsigned slot);
void vec_strongor(space** operand, space* instruction, space* quads, unsigned slot);
void vec_strongnand(space** operand, space* instruction, space* quads, unsigned slot);
void vec_strongnor(space** operand, space* instruction, space* quads, unsigned slot);
void vec_equivalent(space** operand, space* instruction, space* quads, unsigned slot);
void vec_notequivalent(space** operand, space* instruction, space* quads, unsigned slot);
void vec_conjugate(space* operand, space* instruction, space* quads, unsigned slot);
void vec_direction(space* operand, space* instruction, space* quads, unsigned slot);
void vec_flooring(space* operand, space* instruction, space* quads, unsigned slot);
void vec_magnitude(space* operand, space* instruction, space* quads, unsigned slot);
void vec_negative(space* operand, space* instruction, space* quads, unsigned slot);
void vec_not(space* operand, space* instruction, space* quads, unsigned slot);
void vec_logical(space* operand, space* instruction, space* quads, unsigned slot);
void vec_boolean(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng);
void vec_probably(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng);
void vec_contradiction(space* operand, space* instruction, space* quads, unsigned slot);
void vec_isboolean(space* operand, space* instruction, space* quads, unsigned slot);
void vec_islogical(space* operand, space* instruction, space* quads, unsigned slot);
void vec_ispolar(space* operand, space* instruction, space* quads, unsigned slot);
void vec_iscartesian(space* operand, space* instruction, space* quads, unsigned slot);
void vec_isbinary(space* operand, space* instruction, space* quads, unsigned slot);
void vec_isnumber(space* operand, space* instruction, space* quads, unsigned slot);
void vec_reciprocal(space* operand, space* instruction, space* quads, unsigned slot);
void vec_signum(space* operand, space* instruction, space* quads, unsigned slot);
void vec_Truncate(space* operand, space* instruction, space* quads, unsigned slot);
void vec_binary(space* operand, space* instruction, space* quads, unsigned slot);
void vec_number(space* operand, space* instruction, space* quads, unsigned slot);
void vec_polar(space* operand, space* instruction, space* quads, unsigned slot);
void vec_deg(space* operand, space* instruction, space* quads, unsigned slot);
void vec_rad(space* operand, space* instruction, space* quads, unsigned slot);
void vec_cartesian(space* operand, space* instruction, space* quads, unsigned slot);
void vec_exponential(space* operand, space* instruction, space* quads, unsigned slot);
void vec_naturallog(space* operand, space* instruction, space* quads, unsigned slot);
void vec_pitimes(space* operand, space* instruction, space* quads, unsigned slot);
void vec_factorial(space* operand, space* instruction, space* quads, unsigned slot);
void vec_roll(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng);
void vec_Random(space* operand, space* instruction, space* quads, unsigned slot, int64_t* prng);

// The scalar function of each opcode, from the instruction list: its main
// side and its worker half, one pair at most; for a word that gives a
// dyadic function a constant (POW2 ... LOG10), that function and the
// constant.
struct scalarfunction {
    monadic_function monadic = nullptr;
    random_function drawing = nullptr;
    dyadic_function dyadic = nullptr;
    monadic_worker_half monadicworker = nullptr;
    random_worker_half drawingworker = nullptr;
    dyadic_worker_half dyadicworker = nullptr;
    fold_function fold = nullptr;  // a dyadic function's, for the reductions
    bool probable = false;  // a drawing function whose result is probable whatever it drew:
                            // the caller marks its operand
    uint16_t based = 0;  // POWER or LOGARITHM
    double base = 0.0;
};

// The line of each form of the function column; a dyadic function's name is
// its fold's as well, so each takes its first argument twice.
constexpr scalarfunction scalarline(functionform, monadic_function main, monadic_worker_half worker,
                                    monadic_function) {
    return {.monadic = main, .monadicworker = worker};
}
constexpr scalarfunction scalarline(functionform form, random_function main, random_worker_half worker,
                                    random_function) {
    return {.drawing = main, .drawingworker = worker, .probable = form == DRAWINGFORM};
}
constexpr scalarfunction scalarline(functionform, dyadic_function main, dyadic_worker_half worker,
                                    fold_function fold) {
    return {.dyadic = main, .dyadicworker = worker, .fold = fold};
}
constexpr scalarfunction scalarline(functionform, uint16_t function, double constant, uint16_t) {
    return {.based = function, .base = constant};
}
constexpr scalarfunction scalarline(functionform, std::nullptr_t, std::nullptr_t, std::nullptr_t) { return {}; }

inline constexpr scalarfunction Scalarfunctions[OPCODES] = {
#define FUNCTIONFORM(form, first, second, way, key) scalarline(form, first, second, first)
#define INSTRUCTION(name, type, operands, code, handler, function) function,
#include "tavrin/functioncolumn.def"
#undef INSTRUCTION
#undef FUNCTIONFORM
    {},
};
