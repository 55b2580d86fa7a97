// Sentences with calls and control run through the translator and the
// interpreter: whatever they make, however they end, is released again.
#include <gtest/gtest.h>

#include <cstring>

#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "test_fixtures.h"

namespace {

// A global table of its own, and the sentences run on the value stack as
// the sentence loop runs them.
class Calls : public Area {
  protected:
    void SetUp() override {
        Area::SetUp();
        capture();
    }
    void TearDown() override {
        finish();
        endprocess = 0;
    }
    void run(const char* text) {
        const char* at = text;
        const char* end = text + std::strlen(text);
        while (at < end) {
            int cells = fill(area, names, quads, nullptr, &at, 0);
            if (cells > 0) sp = machine(area, names, stack + 1, stack + 1, sp, quads, 0, 0);
            release();
        }
    }
    // CLEAR, then the names go with their table.
    void clearall() {
        while (sp > stack) popvalue();
        dropnames();
    }
    space* global(const char* name) { return checkhash(table, name)->value; }
};

// Each leaves blocks behind when a path forgets what it owns: local slots,
// the function value, entered tables, pass numbers, areas, keys.
const char* const SENTENCES[] = {
    "3 4 DYADIC + ; EXECUTE .",
    "7 3 VARS 2 DYADIC @&1 SET @&2 SET &1 &2 &1 ; EXECUTE .",
    "5 VARS 1 MONADIC &1 ; EXECUTE .",                        // error exit with locals
    "1 2 VARS 2 MONADIC @&1 SET 'a' 1 + ; EXECUTE .",         // unwind with locals
    "5 VARS 1 MONADIC @&1 SET 1 OFF 2 ; EXECUTE .",           // ENDPROCESS inside
    "0 4 DYADIC + ; LOOP .",
    "2 MONADIC DUP ; LOOP .",                                 // 978
    "2 VARS 1 MONADIC ; LOOP .",                              // 988
    "0 3 NEADIC 1 + ; REPEAT .",
    "() 3 DYADIC SWAP DUP CHECK SWAP ?Y DISCARD ; LOOP .",
    "'1 2 + . 3 PRINT' EXECUTE .",
    "'1 PRINT . 2 BREAK 3' EXECUTE .",                        // failed translation
    "'1 2 ''a'' +' EXECUTE .",                                // unwind in the text
    "MONADIC 1 + gen YIELD ; @gen SET . 5 gen EXECUTE . EXECUTE .",
    "0 @n SET MONADIC n 1 + @n SET 10 + ; @c SET . 5 c RESULT 5 c RESULT 5 c REEVALUATE .",
    "MONADIC DUP ; @d SET . 5 d RESULT 5 d RESULT .",         // forgotten entries
    "MONADIC 1 + ; OPERATOR @inc SET . 5 inc inc .",
    "MONADIC @.x SET .x ; @keep SET . 5 keep EXECUTE 6 keep EXECUTE .",
    "MONADIC CHECK 'a' 1 + ?Y ; @g SET . 1 g EXECUTE . 0 g EXECUTE .",
    "NILADIC deeper EXECUTE ; @deeper SET . deeper EXECUTE .",
    "1 CHECK MONADIC 1 + ; ?Y 5 SWAP ?N .",
    "3 %again -1 + DUP CHECK @%again ?Y JUMP ?Y .",
    // failed calls give the stack back: the kept values, in place or moved
    "7 (1 2 3) MONADIC 1 + 'a' + ; EXECUTE .",
    "1 2 3 NEADIC CLEAR 'a' 1 + ; DIP .",
    "(1 2) 5 DYADIC DUP 3 IDENTICAL CHECK 'a' ?Y + ; LOOP .",
    "1 2 3 NEADIC DUP 2 > CHECK 'a' ?Y 1 + ; REPEAT .",
    "7 '8 . ''a'' 1 +' EXECUTE .",
    "MONADIC 'a' + ; @f SET . 7 'f' DO . 7 f RESULT .",
    "MONADIC 'a' + ; OPERATOR @op SET . 7 op . op .",
    "7 DYADIC + ; EXECUTE .",                                 // refused
    // a failure inside a function hands its caller the region without the
    // operands the failed instruction gave back
    "DYADIC + ; @g2 SET . MONADIC g2 EXECUTE ; @g SET . 7 (1 2) g EACH 7 g EXECUTE .",
    "MONADIC 3 MONADIC DUP ; LOOP ; @l SET . 7 l EXECUTE (1 2) l EACH .",
    "DYADIC + ; @g2 SET . MONADIC 'g2' DO ; @h SET . 7 (1 2) h EACH 5 h EXECUTE .",
    "MONADIC 5 9 DYADIC + ; DIP ; @d SET . 7 d EXECUTE .",
    "MONADIC 1 + ; OPERATOR @fop SET . 7 1 CHECK fop ?Y ?N fop ?N ?Y 8 ?Y ?N .",
    "ARGS -1 FUNCTION 1 MONADIC 2 ; 3 ; 4 VARS 70000 MONADIC (5 6) ; .",
};

class Leaks : public Calls, public testing::WithParamInterface<const char*> {};

TEST_P(Leaks, ASentenceFollowedByClearLeavesNoBlock) {
    run(GetParam());
    clearall();
    expectnoblocksleft();
}

INSTANTIATE_TEST_SUITE_P(Sentences, Leaks, testing::ValuesIn(SENTENCES));

// The guarded instruction runs from a copy: the function's own cell keeps
// its prefix even when the guarded instruction unwinds.
TEST_F(Calls, APrefixNeverRewritesTheSharedCell) {
    run("MONADIC CHECK 'a' 1 + ?Y ; @g SET .");
    space* code = global("g")->code;
    space* prefix = code + 1;
    while (prefix->flags && !(prefix->rank == RANK_OPERATOR && prefix->opcode == IF_YES)) prefix++;
    ASSERT_NE(prefix->flags, 0u);
    run("1 g EXECUTE .");
    EXPECT_EQ(prefix->opcode, IF_YES);
    EXPECT_EQ(prefix->second, ADD);
    clearall();
}

// CHECK marks the function it runs in, through the activation, and only
// when a draw decided.
TEST_F(Calls, ADrawMarksTheRunningFunctionProbable) {
    run("MONADIC CHECK ; @sure SET . MONADIC CHECK ; @drawn SET .");
    run("1.0 sure EXECUTE 0.5 drawn EXECUTE .");
    EXPECT_FALSE(global("sure")->code[0].flags & ISPROBABLE);
    EXPECT_TRUE(global("drawn")->code[0].flags & ISPROBABLE);
    clearall();
}

}  // namespace
