// Process-wide settings, counters, the value stack and the interpreter
// contexts.
#pragma once

#include <cstdint>

#include "tavrin/space.h"

struct symbol;
struct scope;

// Settings from the command line.
extern uint32_t thrds;
extern uint32_t processors;  // active slots
extern uint32_t cpus;        // usable slots
extern unsigned char constraindirectories;
extern double physmem;  // bytes; UNKNOWNMEMORY until measured
constexpr double UNKNOWNMEMORY = 16777216.0;
extern int64_t MIN_PARALLEL;
extern int64_t MHz;
extern unsigned char timing;
extern unsigned char performance;
extern unsigned char processor_performance;
extern unsigned char opstime;
extern unsigned char flops;
extern unsigned char terse_ops;
extern unsigned char just_summary;
extern unsigned char quiet;

// Clocks, in seconds of the wall clock.
extern double starttime;
extern double tval;
extern double prevtime;
extern double duration;
double walltime();

// Counters.
extern double verbs;       // cells of all sentences
extern uint64_t operators;   // cells executed in the sentence
extern double operations;  // scalar operations
extern double flopos;      // floating-point operations of the last scalar function

// The value stack: a sentinel, then STACKSIZE value places, then headroom
// for the pushes of nested scalar-function calls.
constexpr int STACKSIZE = 16584;
constexpr int STACKHEADROOM = 1024;
extern space stack[1 + STACKSIZE + STACKHEADROOM];
extern space* const stacklimit;  // stacktop at rest: STACKSIZE values fit
extern space* stacktop;  // the highest slot a push may start from
extern space* sp;        // the authoritative top of the stack
// No room for one more push.
inline bool stackfull() { return sp > stacktop; }
// Pushes a value the caller owns (room already checked).
inline void push(const space& value) { *++sp = value; }
// Releases the top value and pops it.
void popvalue();

// The system variables of context 0 (slot 2 #IO, slot 6 #CT).
extern space quads[8];
constexpr int QUAD_IO = 2;
constexpr int QUAD_CT = 6;

// The global symbol table and its base scope.
extern symbol* memory;
extern scope* variables;

// The shared template of scratch scalars.
extern space summation;

// The main random generator's state.
extern int64_t prngs_seed;
