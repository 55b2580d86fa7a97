// A translation of one text into a fresh global table, whose cells the
// tests read; every block it made is released at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/refderef.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"

class Fill : public testing::Test {
  protected:
    space area[AREACELLS] = {};
    symbol* table = nullptr;
    scope* names = nullptr;
    int64_t blocks = 0;
    int cells = 0;
    std::string out, err;  // what the translations wrote

    void SetUp() override {
        blocks = liveblocks();
        table = makehashtab();
        names = makemeaning(table);
        stepping = 0;
    }
    void TearDown() override {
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
    // Translates text (from its start, or from *position when given) and
    // returns the number of cells, END included.
    int translate(const char* text, int mode = 0, const char** position = nullptr) {
        release();
        const char* at = text;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        cells = fill(area, names, quads, nullptr, position ? position : &at, mode);
        out += testing::internal::GetCapturedStdout();
        err += testing::internal::GetCapturedStderr();
        return cells;
    }
    // The cells written before END (ENDPROCESS included when the text ended
    // without an end mark).
    int written() const { return cells - 1; }

    symbol* global(const char* name) const { return checkhash(table, name); }
    static std::string text(const space& cell) { return cell.text ? cell.text : "<none>"; }
    static const element& first(const space& cell) { return cell.data_pointer[0]; }
};
