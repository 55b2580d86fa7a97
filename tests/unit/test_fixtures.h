// Fixtures of the unit tests: the interpreter's globals at rest, a
// translation area over a global table of its own, one instruction driven
// directly on the value stack, and any of these split over several slots.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/main.h"
#include "tavrin/refderef.h"
#include "tavrin/symtab.h"
#include "test_cells.h"
#include "test_values.h"

// The interpreter as a new session finds it, on one slot.
inline void freshinterpreter() {
    resetinterpreter();
    processors = 1;
}

// Runs the call with the standard streams captured, adding what it wrote.
inline void captured(std::string& out, std::string& err, const std::function<void()>& call) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    call();
    out += testing::internal::GetCapturedStdout();
    err += testing::internal::GetCapturedStderr();
}

// Runs a call that must unwind with the numbered report; returns the report.
inline std::string refusal(int code, const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(call(), unwinding);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.find("\n" + std::to_string(code) + " - "), 0u) << report;
    return report;
}

// A test over the interpreter at rest that must give back every block it
// made.
class Balanced : public testing::Test {
  protected:
    int64_t blocks = 0;
    std::string out, err;  // what the test wrote while the streams were captured
    bool capturing = false;

    void SetUp() override {
        blocks = liveblocks();
        freshinterpreter();
    }
    void expectnoblocksleft() const { EXPECT_EQ(liveblocks(), blocks) << "blocks left over"; }
    // Captures the standard streams until finish, which keeps what they got.
    void capture() {
        capturing = true;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    void finish() {
        if (!capturing) return;
        capturing = false;
        out += testing::internal::GetCapturedStdout();
        err += testing::internal::GetCapturedStderr();
    }
};

// A global table and its base scope, wiped and released at the end.
struct globalscope {
    symbol* global = makehashtab();
    scope* base = makemeaning(global);
    ~globalscope() {
        hashwipe(global);
        releasescope(base);
        drop(global);
    }
};

// A translation area and a global table of its own.
class Area : public Balanced {
  protected:
    space area[AREACELLS] = {};
    symbol* table = nullptr;
    scope* names = nullptr;

    void SetUp() override {
        Balanced::SetUp();
        table = makehashtab();
        names = makemeaning(table);
    }
    // The names go with their table.
    void dropnames() {
        hashwipe(table);
        drop(names);
        drop(table);
    }
    void release() {
        for (space* cell = area; cell->flags; cell++) {
            dereferencepoint(cell);
            *cell = space{};
        }
    }
};

// A monadic instruction split over the slots: 61 elements the item maker
// makes, in a block of their own or one a variable shares (so that the
// result goes into a new one).
struct monadicsplit {
    const char* name;
    uint16_t opcode;
    std::function<element(uint32_t)> item;
    bool shared;
};

// One instruction driven directly on the value stack through a cell built
// by hand; every block the test made is gone at its end.
class Instruction : public Balanced {
  protected:
    space cell{};

    void TearDown() override {
        wait_for_coprocessors();
        clear();
        drop(cell.text);
        expectnoblocksleft();
    }
    void use(uint16_t opcode, const char* text) {
        drop(cell.text);
        cell = operatorcell(opcode, 0, text);
    }
    void clear() {
        for (; sp > stack; sp--) dereferencepoint(sp);
    }
    void push(space v) { *++sp = v; }
    // A dyadic call refused: the report, and both operands as they were.
    void refusedpair(int code, space left, space right, const std::function<void()>& call) {
        push(left);
        push(right);
        space* before = sp;
        element* data[2] = {sp[-1].data_pointer, sp->data_pointer};
        refusal(code, call);
        EXPECT_EQ(sp, before);
        EXPECT_EQ(sp[-1].data_pointer, data[0]);
        EXPECT_EQ(sp->data_pointer, data[1]);
    }
    const element& at(uint32_t i) const { return sp->data_pointer[i]; }
    // Runs the instruction (run(copy)) twice: on one slot, on further
    // holders of the operands with the copy flag given, then split over
    // every slot on the operands themselves. Once joined, the split result
    // is the serial one, its count of operations included. New blocks are
    // not zeroed, so the storage is soiled before each run and every cell of
    // both results must be written whole. Both results stay on the stack.
    void expectsplitasserial(const std::vector<space>& operands, const std::function<void(int)>& run,
                             int serialcopy = 0) {
        uint32_t n = 0;
        for (const space& v : operands) n = std::max(n, v.elements);
        uint32_t slots = processors;
        for (const space& v : operands) push(share(v));
        processors = 1;
        operations = 0;
        soilstorage(n);
        run(serialcopy);
        space serial = *sp;
        double serialops = operations;
        EXPECT_EQ(unwholecell(serial.data_pointer, n), "");

        processors = slots;
        for (const space& v : operands) push(v);
        operations = 0;
        soilstorage(n);
        run(0);
        EXPECT_TRUE(coprocessors_pending());
        wait_for_coprocessors();
        EXPECT_EQ(operations, serialops);
        EXPECT_EQ(difference(*sp, serial), "");
        EXPECT_EQ(unwholecell(sp->data_pointer, n), "");
    }
    // The case run serially with a new block forced, then split; the stack
    // is cleared after it.
    void expectsplitasserial(const monadicsplit& c, const std::function<void(int)>& run) {
        space original = vecof(61, c.item);
        space bound = c.shared ? share(original) : space{};
        expectsplitasserial({original}, run, 1);
        clear();
        dereferencepoint(&bound);
    }
};

// The fixture with as many worker slots started as the parameter says, and
// the threshold lowered to perslot times that (as SERIAL does).
template <class Base, int64_t perslot = 1>
class Split : public Base, public testing::WithParamInterface<uint32_t> {
  protected:
    void SetUp() override {
        makeslots(GetParam());
        ASSERT_EQ(startcoprocessors(), GetParam());
        Base::SetUp();
        processors = GetParam();
        threshold = MIN_PARALLEL;
        MIN_PARALLEL = perslot * GetParam();
    }
    void TearDown() override {
        Base::TearDown();
        releaseslots();
        processors = 1;
        MIN_PARALLEL = threshold;
    }
    int64_t threshold = 0;
};
