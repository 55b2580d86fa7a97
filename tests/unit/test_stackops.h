// A fixture that translates sentences into a fresh global table and runs
// them as nested activations on the value stack; every block it made is
// released at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "tavrin/refderef.h"
#include "tavrin/symtab.h"

class Sentences : public testing::Test {
  protected:
    space area[AREACELLS] = {};
    symbol* table = nullptr;
    scope* names = nullptr;
    int64_t blocks = 0;
    std::string out, err;

    void SetUp() override {
        blocks = liveblocks();
        table = makehashtab();
        names = makemeaning(table);
        sp = stack;
        stacktop = stack + STACKSIZE - 1;
        processors = 1;
        stepping = 0;
        endprocess = 0;
        A_Problem = 0;
        PrintOut = 0;
    }
    void TearDown() override {
        stacktop = stack + STACKSIZE - 1;
        while (sp > stack) popvalue();
        release();
        hashwipe(table);
        drop(names);
        drop(table);
        EXPECT_EQ(liveblocks(), blocks) << "blocks left over";
    }
    void release() {
        for (space* cell = area; cell->flags; cell++) {
            dereferencepoint(cell);
            *cell = space{};
        }
    }
    void translate(const char* text) {
        release();
        const char* at = text;
        testing::internal::CaptureStderr();
        int cells = fill(area, names, quads, nullptr, &at, 0);
        err += testing::internal::GetCapturedStderr();
        ASSERT_GT(cells, 0) << text;
    }
    // Runs the translated sentence one level deep, its region from base up,
    // in the scope given or the fixture's base scope.
    void execute(space* base = nullptr, scope* in = nullptr) {
        if (!base) base = sp + 1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        sp = machine(area, in ? in : names, base, base, sp, quads, 1, 0);
        out += testing::internal::GetCapturedStdout();
        err += testing::internal::GetCapturedStderr();
    }
    void run(const char* text, space* base = nullptr, scope* in = nullptr) {
        translate(text);
        execute(base, in);
    }
    long depth() const { return sp - stack; }
    static int64_t integer(const space* s) { return s->data_pointer[0].value.integer; }
};
