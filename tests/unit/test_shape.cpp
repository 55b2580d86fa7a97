// The structural instructions of the interpreter: carrying elements out of
// owned and shared blocks, TRANSPOSE by rank, DEAL's sequence, and the codes
// the interpreter refuses or passes over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/elements.h"
#include "tavrin/instructions.h"
#include "tavrin/machine.h"
#include "tavrin/math.h"
#include "test_fixtures.h"

namespace {

// An integer array of the given shape holding 0, 1, 2 ... in storage order.
space counting(const std::vector<int64_t>& shape) {
    // The length is the product of the axes, so {2, 3} gives six elements, 0 to 5. An element's
    // value equals its index in storage, which lets a test read from a value where it came from.
    int64_t n = 1;
    for (int64_t length : shape) n *= length;
    space v = newvector(static_cast<uint32_t>(n));
    for (int64_t i = 0; i < n; i++) {
        v.data_pointer[i].kind = INTEGER;
        v.data_pointer[i].form = FORM_NUMBER;
        v.data_pointer[i].value.integer = i;
    }
    // newvector's own shape block has to be given back before the pointer is overwritten, or it
    // would count as a leak in TearDown.
    drop(v.shape_pointer);
    v.rank = static_cast<int32_t>(shape.size());
    v.shape_pointer = newshape(v.rank);
    for (size_t k = 0; k < shape.size(); k++) v.shape_pointer[k].value.integer = shape[k];
    // Comes last, when the elements' kinds, the rank and the axis lengths are all in place.
    finishvalue(v);
    return v;
}

// A vector of two subarrays, each a two-element integer vector.
space nested() { return vec({sub(counting({2})), sub(counting({2}))}); }

// Runs program text through the translator and the machine, or hands blocks straight to the
// element helpers. A sentence goes through translate, execute and release; they are separate so
// that a test can execute the same cells more than once.
class Structural : public Area {
  protected:
    void TearDown() override {
        while (sp > stack) popvalue();
        // The test's #IO holds blocks of its own, so it is given back and the saved one restored
        // before the blocks are counted.
        if (restoreorigin) {
            dereferencepoint(&quads[QUAD_IO]);
            quads[QUAD_IO] = savedorigin;
        }
        dropnames();
        expectnoblocksleft();
    }
    void translate(const char* text) {
        const char* at = text;
        captured(out, err, [&] { fill(area, names, quads, nullptr, &at, 0); });
    }
    void execute() {
        captured(out, err, [&] { machine(area, names, stack + 1, stack + 1, sp, quads, 0, 0); });
    }
    void release() {
        // The cells are emptied after their release, so that none keeps a pointer to a block it no
        // longer holds.
        releasearea(area);
        for (space& cell : area) cell = space{};
    }
    // Translates and runs one sentence on the current stack.
    void run(const char* text) {
        translate(text);
        execute();
        release();
    }
    // Gives #IO the integer origin for the rest of the test.
    void origin(int64_t io) {
        // Only the first call saves the original #IO. A later one replaces a value that this
        // fixture made, which is given back instead of saved.
        if (restoreorigin)
            dereferencepoint(&quads[QUAD_IO]);
        else
            savedorigin = quads[QUAD_IO];
        quads[QUAD_IO] = makeinteger(io);
        restoreorigin = true;
    }
    bool restoreorigin = false;
    space savedorigin{};
    // Counts down from the top, 0 being the top value. It reads the integer without looking at the
    // element's kind, so it suits integer results only.
    int64_t integer(int from_top, uint32_t at = 0) const {
        return sp[-from_top].data_pointer[at].value.integer;
    }
};

// ------------------------------------------------------ carrying elements

TEST_F(Structural, AnOwnedBlockGivesItsElementsUpWithoutCounting) {
    // The subarray's holder has a count of 1 before and after the carry: the reference moves to
    // the new block, and a FILLER in the old place keeps closesource from releasing it a second
    // time.
    space v = nested();
    space* holder = v.data_pointer[1].value.subarray;
    elementsource from = opensource(v);
    ASSERT_TRUE(from.owned);
    element* to = newelements(1);
    carry(to, from, 1, 1);
    EXPECT_EQ(blockcount(holder), 1);
    EXPECT_EQ(from.data[1].kind, FILLER);
    closesource(from);  // releases element 0 only
    EXPECT_EQ(to[0].value.subarray, holder);
    EXPECT_EQ(holder->data_pointer[1].value.integer, 1);
    dereferencedataelems(to, 1);
    drop(to);
    dereferencepoint(&v);
}

TEST_F(Structural, ASharedBlockKeepsItsElementsAndTheCopiesTakeReferences) {
    space v = nested();
    space other = v;
    // Copying the struct copies the pointers alone. This call counts the second holder, which is
    // why opensource finds the block not owned.
    referencepoint(&other);
    space* holder = v.data_pointer[0].value.subarray;
    elementsource from = opensource(v);
    ASSERT_FALSE(from.owned);
    element* to = newelements(2);
    carry(to, from, 0, 2);
    // One reference from the element that stayed and one from its copy.
    EXPECT_EQ(blockcount(holder), 2);
    closesource(from);
    // closesource gave up v's hold on the data block, leaving the one of other.
    EXPECT_EQ(blockcount(other.data_pointer), 1);
    EXPECT_EQ(other.data_pointer[0].kind, SUBARRAY);
    dereferencedataelems(to, 2);
    drop(to);
    EXPECT_EQ(blockcount(holder), 1);
    dereferencepoint(&v);
    dereferencepoint(&other);
}

TEST_F(Structural, UnwrapMovesALoneHolderAndCopiesASharedOne) {
    space v = nested();
    // Built by hand to share just the second subarray: a data block of its own with one element,
    // and the shape block of v. Both shared blocks are taken below, because keeper and v each give
    // them back at the end.
    space keeper = v;  // a second holder of the second subarray
    keeper.data_pointer = newelements(1);
    keeper.data_pointer[0] = v.data_pointer[1];
    keeper.elements = 1;
    take(keeper.data_pointer[0].value.subarray);
    take(keeper.shape_pointer);
    elementsource from = opensource(v);
    space first = unwrap(from, 0);
    space second = unwrap(from, 1);
    // Element 0 had a lone holder, so its contents moved out and left a FILLER. Element 1 is also
    // held by keeper, so it stays a SUBARRAY and its data block gains a second reference.
    EXPECT_EQ(from.data[0].kind, FILLER);
    EXPECT_EQ(from.data[1].kind, SUBARRAY);
    EXPECT_EQ(blockcount(second.data_pointer), 2);
    closesource(from);
    // v's reference to the shared holder went with closesource; keeper's is left.
    EXPECT_EQ(blockcount(keeper.data_pointer[0].value.subarray), 1);
    EXPECT_EQ(first.elements, 2u);
    EXPECT_EQ(blockcount(first.data_pointer), 1);
    dereferencepoint(&first);
    dereferencepoint(&second);
    dereferencepoint(&keeper);
    dereferencepoint(&v);
}

TEST_F(Structural, RefitCutsAnOwnedBlockInPlaceAndGrowsItWithRoomToSpare) {
    space v = nested();
    // Taken once v is complete, so the difference shows what refit alone gave back.
    int64_t before = liveblocks();
    elementsource from = opensource(v);
    element* kept = refit(from, 1);
    // the cut subarray went with its holder, shape and data blocks
    EXPECT_EQ(liveblocks(), before - 3);
    // The block refit returns has to be put into v by the caller, together with the new length,
    // before v is opened again.
    v.data_pointer = kept;
    v.elements = 1;
    from = opensource(v);
    element* grown = refit(from, 2);
    // Growth leaves the added element without a kind. It is made an INTEGER below, before v is
    // opened again or released.
    EXPECT_EQ(grown[1].kind, NOKIND);
    size_t room = header_of(grown)->length;
    // The header's length is in bytes. More than two elements' worth shows that refit asked for
    // spare room, which the next growth uses.
    EXPECT_GT(room, 2 * sizeof(element));
    v.data_pointer = grown;
    v.elements = 2;
    grown[1].kind = INTEGER;
    from = opensource(v);
    element* again = refit(from, 3);
    EXPECT_EQ(again, grown) << "growth within the room spared does not move the block";
    v.data_pointer = again;
    v.elements = 3;
    again[2].kind = INTEGER;
    dereferencepoint(&v);
}

// A literal pushed from its cell shares the cell's blocks; the instructions
// copy out of them, so the cell stays intact for its next run.
TEST_F(Structural, CellsRunTwiceKeepTheirLiterals) {
    const char* sentences[] = {
        "((1 2) (3 4)) FIRST .", "((1 2) (3 4)) FIRSTONE .", "((1 2) (3 4)) REST .",
        "((1 2) (3 4)) REVERSE .", "((1 2) 3) (4 (5 6)) CAT .", "((1 2) (3 4)) (0 1) COMPRESS .",
        "(1 2) ENCLOSE DISCLOSE .", "((1 2)) DISCLOSE .", "((1 2) 3 (4 5) 6)[2 2] TRANSPOSE .",
        "`(1 2) (1 0 1) COMPRESS .", "((1 2) 3) 2 REPLICATE .",
        // owned blocks whose holders are shared with the cell, and owned
        // blocks with holders of their own
        "((1 2) (3 4) 5) REVERSE FIRST .", "((1 2) (3 4) 5) REVERSE REST .",
        "((1 2) (3 4) 5) REVERSE (1 0 1) COMPRESS .", "((1 2) 3) REVERSE (4 (5 6)) CAT .",
        "(1 2) ENCLOSE (3 4) ENCLOSE CAT FIRSTONE .", "(1 2) ENCLOSE (3 4) ENCLOSE CAT REVERSE .",
        "(1 2) ENCLOSE (3 4) ENCLOSE CAT (0 1) COMPRESS DISCLOSE .",
        "(1 2) ENCLOSE (3 4) ENCLOSE CAT 5 CAT RREST .",
    };
    // Each sentence is translated once and executed twice on the same cells. An instruction that
    // moved elements out of a literal's block would leave FILLERs in the cell, and the second run
    // would print something else.
    for (const char* sentence : sentences) {
        translate(sentence);
        execute();
        std::string first = out;
        out.clear();
        // Takes off the single result, so the second run starts from the same empty stack as the
        // first.
        popvalue();
        execute();
        EXPECT_EQ(out, first) << sentence;
        out.clear();
        popvalue();
        release();
    }
    EXPECT_EQ(sp, stack);
}

// ------------------------------------------------------------- TRANSPOSE

TEST_F(Structural, TransposeReversesTheAxesAtEveryRank) {
    // The ranks run from 2 to 8, the highest that TRANSPOSE accepts. The axis lengths read
    // differently backwards, so a result whose axes were left as they were fails the shape check.
    const std::vector<std::vector<int64_t>> shapes = {
        {2, 3}, {3, 1}, {2, 3, 4}, {2, 1, 3, 2}, {2, 2, 2, 2, 2, 2, 2, 3}};
    for (const auto& shape : shapes) {
        *++sp = counting(shape);
        run("TRANSPOSE .");
        const space& t = *sp;
        int32_t r = static_cast<int32_t>(shape.size());
        ASSERT_EQ(t.rank, r);
        for (int32_t k = 0; k < r; k++) EXPECT_EQ(axis(t, k), shape[r - 1 - k]);
        // result element (j0, ..., j(r-1)) is operand element (j(r-1), ..., j0)
        std::vector<int64_t> index(r, 0);
        for (uint32_t p = 0; p < t.elements; p++) {
            int64_t source = 0;
            // The first axis varies fastest in storage, so the operand's index is built from its
            // last axis down. For {2, 3} the result has shape {3, 2}; its element 1 is at (1, 0),
            // which is (0, 1) in the operand, and 0 + 1 * 2 = 2 is the value expected.
            for (int32_t k = r - 1; k >= 0; k--) source = source * shape[k] + index[r - 1 - k];
            ASSERT_EQ(t.data_pointer[p].value.integer, source) << "rank " << r << " at " << p;
            // Steps the index as an odometer does, the first axis fastest: for {3, 2} it goes
            // (0,0), (1,0), (2,0), (0,1). An axis that reaches its length returns to 0 and carries
            // into the next.
            for (int32_t k = 0; k < r && ++index[k] == axis(t, k); k++) index[k] = 0;
        }
        // Reversing the axes twice restores the operand, so the values must again count up from 0.
        run("TRANSPOSE .");
        for (uint32_t p = 0; p < sp->elements; p++) ASSERT_EQ(integer(0, p), p);
        popvalue();
    }
}

TEST_F(Structural, TransposeRefusesNineAxesAndLeavesTheOperand) {
    *++sp = counting({1, 1, 1, 1, 1, 1, 1, 1, 2});
    run("TRANSPOSE .");
    EXPECT_NE(err.find("970 - TRANSPOSE works only on spaces of up to 8 dimensions"), std::string::npos);
    EXPECT_EQ(sp->rank, 9);
    // The elements are untouched too: storage index 1 still holds 1.
    EXPECT_EQ(integer(0, 1), 1);
}

// ------------------------------------------------------------------ DEAL

// The draws are #IO + floor(N g / (#IO + 2147483647)) from the main
// generator, drawn again on a repeat.
TEST_F(Structural, DealFollowsTheGeneratorExactly) {
    struct deal_case {
        int64_t seed;
        const char* sentence;
        std::vector<int64_t> expected;
        // Pins the number of draws as well as the results, since a repeat that is drawn again also
        // advances the generator.
        int64_t state_after;
    };
    const deal_case cases[] = {
        {12345, "10 5 DEAL .", {3, 8, 7, 10, 5}, 887213142},
        {123456789, "52 6 DEAL .", {3, 7, 37, 16, 45, 8}, 291648857},
        {12345, "10.0 5 DEAL .", {3, 8, 7, 10, 5}, 887213142},
    };
    // With origin 1 and N = 10 the formula gives 1 to 10: the floor is 0 for a small g and 9 for g
    // = 2147483646.
    origin(1);
    for (const deal_case& c : cases) {
        prngs_seed = c.seed;
        run(c.sentence);
        ASSERT_EQ(sp->elements, c.expected.size()) << c.sentence;
        for (size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(integer(0, i), c.expected[i]);
        EXPECT_EQ(prngs_seed, c.state_after);
        // The flags are compared as a whole. They are the same for the left operand 10.0, whose
        // results are integers as well.
        EXPECT_EQ(sp->flags, ISVECTOR | HASINTEGER | ISPROBABLE);
        popvalue();
    }
}

TEST_F(Structural, DealWithOriginZeroDrawsFromZero) {
    origin(0);
    prngs_seed = 12345;
    run("5 5 DEAL .");
    ASSERT_EQ(sp->elements, 5u);
    // Five out of five is a permutation of 0 to 4, so a repeat that was not drawn again would show
    // here.
    const int64_t expected[] = {1, 3, 4, 2, 0};
    for (int i = 0; i < 5; i++) EXPECT_EQ(integer(0, i), expected[i]);
}

// --------------------------------------------------- refused and silent codes

class Codes : public Structural {
  protected:
    // Runs one instruction cell above three values; returns the flow.
    flow single(uint16_t opcode) {
        // The value 3 ends on top, and the tests look for all three afterwards.
        for (int v = 1; v <= 3; v++) *++sp = makeinteger(v);
        space cells[2] = {};
        cells[0].rank = RANK_OPERATOR;
        cells[0].flags = ISOPERATOR;
        cells[0].opcode = opcode;
        // The activation's base is the first of the three values, and its code is the one cell;
        // the second cell stays empty.
        activation act{cells, 1, names, stack + 1, stack + 1, quads, 0, 0, -1, false, false,
                       0, 0, 0};
        testing::internal::CaptureStderr();
        // Dispatches the code directly, so that codes can be tried without a sentence that
        // translates to them. err is replaced, not added to, and one code's report cannot pass for
        // the next one's.
        flow f = instruction(act, cells);
        err = testing::internal::GetCapturedStderr();
        return f;
    }
};

TEST_F(Codes, UnimplementedCodesReport993AndEndTheActivation) {
    std::vector<uint16_t> refused = {NIHIL, ENCODE, DECODE, FIND, MATRIXDIVIDE, FORMATSPECIFIED,
                                     SCAN, REDUCEAXIS, COMPRESSAXIS, REPLICATEAXIS,
                                     REPLICATELASTAXIS, ROTATE, TRANSPOSEGENERAL, INTRODUCE,
                                     EXTRODUCE, PEEK, POKE, PREFIX, INFIX, WRAP, REFLECT, EXACT,
                                     BASIC, LARGE, SGIG, SLIL, NAMELESS};
    // Takes in the whole run of opcodes from SIN to CBRT, so an instruction given a number between
    // them is expected to be refused as well.
    for (uint16_t op = SIN; op <= CBRT; op++) refused.push_back(op);
    for (uint16_t op : refused) {
        EXPECT_EQ(single(op), ERROREXIT) << Instructions[op];
        EXPECT_NE(err.find("993 - instruction ignored -- not implemented yet."), std::string::npos)
            << op;
        EXPECT_EQ(sp - stack, 3) << op;
        while (sp > stack) popvalue();
    }
}

TEST_F(Codes, SilentCodesLeaveTheStackAlone) {
    const uint16_t silent[] = {RAVELAXIS, TABLE,     ENCLOSEAXIS, DISCLOSEAXIS, GRADEUP,
                               GRADEDOWN, FORMAT,    REVERSEAXIS, REVERSELASTAXIS, SEEK,
                               CATENATEAXIS, LAMINATE, PICK,     DROP,          TAKE,
                               WITHOUT,   INDEXOF,   MEMBER,      GRADEDOWNCOLLATING, DISPERSE,
                               CALL};
    for (uint16_t op : silent) {
        EXPECT_EQ(single(op), NEXT) << Instructions[op];
        EXPECT_EQ(err, "") << op;
        ASSERT_EQ(sp - stack, 3) << op;
        // The count alone would not show a top value that had been replaced.
        EXPECT_EQ(integer(0), 3);
        while (sp > stack) popvalue();
    }
}

// POSITION is kept out of the list of refused codes because it reports 994 instead of 993; the
// flow and the untouched stack are the same.
TEST_F(Codes, PositionIsAnImplementationRestriction) {
    EXPECT_EQ(single(POSITION), ERROREXIT);
    EXPECT_NE(err.find("994 - implementation restriction."), std::string::npos);
    EXPECT_EQ(sp - stack, 3);
}

}  // namespace
