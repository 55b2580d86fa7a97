// A fixture that translates sentences into a fresh global table and runs
// them as nested activations on the value stack; every block it made is
// released at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "test_fixtures.h"

class Sentences : public Area {
  protected:
    void TearDown() override {
        stacktop = stack + STACKSIZE - 1;
        while (sp > stack) popvalue();
        release();
        dropnames();
        expectnoblocksleft();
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
    // in the scope given or the fixture's base scope: as the run of a text,
    // or as a sentence of a file read on the user's stack.
    void execute(space* base = nullptr, scope* in = nullptr, bool userstack = false) {
        if (!base) base = sp + 1;
        captured(out, err, [&] {
            sp = machine(area, in ? in : names, base, base, sp, quads, 1, 0, nullptr, userstack);
        });
    }
    void run(const char* text, space* base = nullptr, scope* in = nullptr) {
        translate(text);
        execute(base, in);
    }
    long depth() const { return sp - stack; }
    static int64_t integer(const space* s) { return s->data_pointer[0].value.integer; }
};
