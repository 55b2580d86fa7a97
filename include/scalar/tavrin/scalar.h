// The calling forms of the scalar functions.
#pragma once

#include <cstdint>
#include <type_traits>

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

// The calling forms of the functions that a form of the function column
// names, as function types: the main side, its fold (a dyadic function's;
// the main side again for a monadic one) and the worker half.
template <class Main, class Fold, class Worker> struct callingforms {
    using mainside = std::remove_pointer_t<Main>;
    using fold = std::remove_pointer_t<Fold>;
    using workerhalf = std::remove_pointer_t<Worker>;
};
template <functionform> struct sides {};
template <> struct sides<MONADICFORM> : callingforms<monadic_function, monadic_function, monadic_worker_half> {};
template <> struct sides<DRAWINGFORM> : callingforms<random_function, random_function, random_worker_half> {};
template <> struct sides<TIEBREAKINGFORM> : sides<DRAWINGFORM> {};
template <> struct sides<DYADICFORM> : callingforms<dyadic_function, fold_function, dyadic_worker_half> {};

// The main sides, folds and worker halves (vec_...) that the instruction
// list names. Some names step aside from the language's and the C
// library's: `and_`, `or_`, `not_`, `flooring`, `Truncate`, `Random`.
#define DECLARED(form, side, half) \
    sides<form>::mainside side;    \
    sides<form>::fold side;        \
    sides<form>::workerhalf half;
#define FUNCTIONFORM(form, way, key, based, constant, ...) __VA_OPT__(DECLARED(form, __VA_ARGS__))
#define INSTRUCTION(name, type, operands, code, handler, function) function
#include "tavrin/functioncolumn.def"
#undef INSTRUCTION
#undef FUNCTIONFORM
#undef DECLARED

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

// The line of each form of the function column: a constant's function and
// the constant, and the functions it names. A dyadic function's name is its
// fold's as well, so the table passes it twice.
constexpr scalarfunction scalarline(functionform, uint16_t based, double constant) {
    return {.based = based, .base = constant};
}
constexpr scalarfunction scalarline(functionform, uint16_t, double, monadic_function main,
                                    monadic_worker_half worker, monadic_function) {
    return {.monadic = main, .monadicworker = worker};
}
constexpr scalarfunction scalarline(functionform form, uint16_t, double, random_function main,
                                    random_worker_half worker, random_function) {
    return {.drawing = main, .drawingworker = worker, .probable = form == DRAWINGFORM};
}
constexpr scalarfunction scalarline(functionform, uint16_t, double, dyadic_function main,
                                    dyadic_worker_half worker, fold_function fold) {
    return {.dyadic = main, .dyadicworker = worker, .fold = fold};
}

inline constexpr scalarfunction Scalarfunctions[OPCODES] = {
#define TWICEFIRST(side, half) side, half, side
#define FUNCTIONFORM(form, way, key, based, constant, ...) \
    scalarline(form, based, constant __VA_OPT__(, TWICEFIRST(__VA_ARGS__)))
#define INSTRUCTION(name, type, operands, code, handler, function) function,
#include "tavrin/functioncolumn.def"
#undef INSTRUCTION
#undef FUNCTIONFORM
#undef TWICEFIRST
    {},
};

// #CT as the interpreter starts with it, named and with a name of its own.
element starttolerance();
