// ADD driven directly on the value stack: the kind rules, scalar extension,
// one-element operands, nested values, storage reuse, the messages, and the
// same sums split over several slots.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tavrin/scalar.h"
#include "test_limits.h"
#include "test_fixtures.h"

namespace {

class Add : public Instruction {
  protected:
    void SetUp() override {
        Instruction::SetUp();
        use(ADD, "+");
    }
    void run(int copy = 0) { add(&sp, &cell, quads, copy); }
    // Adds and checks that the two operands became one result.
    space& sum(space left, space right, int copy = 0) {
        push(left);
        push(right);
        space* before = sp;
        run(copy);
        EXPECT_EQ(sp, before - 1);
        return *sp;
    }
    // Refused: the report, and both operands as they were.
    void refused(int code, space left, space right) { refusedpair(code, left, right, [&] { run(); }); }
};

// ------------------------------------------------------ element kinds
// Every pair of numeric kinds: the narrower operand's parts are added to the
// wider one's first parts, one flop per part added.
TEST_F(Add, EveryPairOfKinds) {
    std::vector<std::function<element()>> makers = {
        [] { return integer(3); }, [] { return real(0.5); }, [] { return complexof(1, 2); },
        [] { return quaternion(1, 2, 3, 4); }, [] { return octonion(10); }};
    for (size_t a = 0; a < makers.size(); a++)
        for (size_t b = 0; b < makers.size(); b++) {
            element l = makers[a](), r = makers[b]();
            std::vector<double> x = partsof(l), y = partsof(r);
            size_t wide = std::max(x.size(), y.size()), narrow = std::min(x.size(), y.size());
            std::vector<double> expected(wide, 0.0);
            for (size_t i = 0; i < x.size(); i++) expected[i] += x[i];
            for (size_t i = 0; i < y.size(); i++) expected[i] += y[i];
            uint32_t kind = std::max(l.kind, r.kind);
            double flops = kind == INTEGER ? 0 : static_cast<double>(narrow);

            space& result = sum(scalar(l), scalar(r));
            SCOPED_TRACE(std::to_string(l.kind) + " + " + std::to_string(r.kind));
            EXPECT_EQ(at(0).kind, kind);
            EXPECT_TRUE(sameparts(partsof(at(0)), expected));
            EXPECT_EQ(result.flags, ISSCALAR | kindbit(kind));
            EXPECT_EQ(at(0).form, FORM_NUMBER);
            EXPECT_EQ(flopos, 1 + flops);
            clear();
        }
}

TEST_F(Add, IntegersTurnRealOutsideTheirRange) {
    struct row {
        int64_t l, r;
        uint32_t kind;
        double value;
    };
    for (const row& c : std::vector<row>{{2147483647, 0, INTEGER, 2147483647.0},
                                         {2147483647, 1, REAL, 2147483648.0},
                                         {-2147483647, -1, REAL, -2147483648.0},
                                         {2147483640, 7, INTEGER, 2147483647.0},
                                         {-5, 5, INTEGER, 0}}) {
        sum(scalar(integer(c.l)), scalar(integer(c.r)));
        EXPECT_EQ(at(0).kind, c.kind) << c.l << " + " << c.r;
        EXPECT_EQ(partsof(at(0))[0], c.value);
        EXPECT_EQ(flopos, c.kind == REAL ? 2 : 1);
        clear();
    }
    // sums past the bound in some places only: both kinds and COMPLEXED
    space& mixedsum = sum(ints({1, 2147483647, 3}), scalar(integer(1)));
    EXPECT_EQ(mixedsum.flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    EXPECT_EQ(at(1).kind, REAL);
    EXPECT_EQ(at(2).kind, INTEGER);
}

TEST_F(Add, InfinitiesAndNaNRaiseNothing) {
    sum(scalar(integer(1)), scalar(real(INFINITY)));
    EXPECT_EQ(at(0).value.real, INFINITY);
    clear();
    sum(scalar(real(-INFINITY)), scalar(real(INFINITY)));
    EXPECT_TRUE(std::isnan(at(0).value.real));
}

// Results get FORM_NUMBER and attributes 0, except complex results, which
// keep the complex operand's form (of two, the leading one's).
TEST_F(Add, FormsAndAttributesOfResults) {
    sum(scalar(integer(1, FORM_BOOLEAN)), scalar(integer(1, FORM_BOOLEAN)));
    EXPECT_EQ(at(0).kind, INTEGER);
    EXPECT_EQ(at(0).form, FORM_NUMBER);
    clear();

    sum(scalar(integer(3)), scalar(complexof(2, 0, FORM_POLAR, SILENT | DEGREES)));
    EXPECT_EQ(at(0).form, FORM_POLAR);
    EXPECT_EQ(at(0).attributes, SILENT | DEGREES);
    EXPECT_TRUE(sameparts(partsof(at(0)), {5, 0}));
    clear();

    sum(scalar(complexof(1, 1, FORM_NUMBER, SILENT)), scalar(complexof(1, 1, FORM_POLAR)));
    EXPECT_EQ(at(0).form, FORM_NUMBER);
    EXPECT_EQ(at(0).attributes, 0);  // SILENT goes with two complex operands
    clear();

    // the left operand leads, whichever is the scalar
    sum(scalar(complexof(1, 0)), vec({complexof(1, 1, FORM_POLAR), complexof(2, 2, FORM_POLAR)}));
    EXPECT_EQ(at(0).form, FORM_NUMBER);
    EXPECT_EQ(at(1).form, FORM_NUMBER);
    clear();
    sum(vec({complexof(1, 1, FORM_POLAR), complexof(2, 2, FORM_POLAR)}), scalar(complexof(1, 0)));
    EXPECT_EQ(at(0).form, FORM_POLAR);
    clear();

    // same rank: the left operand leads, the right one when the result is
    // in its block
    for (bool intoright : {true, false}) {
        space left = vec({complexof(1, 1, FORM_POLAR), complexof(2, 2, FORM_POLAR)});
        space right = vec({complexof(1, 1), complexof(2, 2)});
        space kept = share(intoright ? left : right);
        element* block = (intoright ? right : left).data_pointer;
        sum(left, right);
        EXPECT_EQ(sp->data_pointer, block);
        EXPECT_EQ(at(0).form, intoright ? FORM_NUMBER : FORM_POLAR);
        clear();
        dereferencepoint(&kept);
    }

    sum(scalar(complexof(1, 2, FORM_POLAR)), scalar(quaternion(1, 2, 3, 4)));
    EXPECT_EQ(at(0).form, FORM_NUMBER);
    EXPECT_TRUE(sameparts(partsof(at(0)), {2, 4, 3, 4}));
}

// --------------------------------------------------- shapes and storage
TEST_F(Add, ScalarExtensionOnEitherSide) {
    for (bool scalarleft : {false, true}) {
        space s = scalar(integer(10)), v = ints({1, 2, 3});
        space& result = scalarleft ? sum(s, v) : sum(v, s);
        EXPECT_EQ(result.rank, 1);
        EXPECT_EQ(result.flags, ISVECTOR | HASINTEGER);
        EXPECT_EQ(result.shape_pointer[0].value.integer, 3);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(at(i).value.integer, 11 + i);
        clear();
    }
}

TEST_F(Add, OneElementOperands) {
    // a scalar and a 1 x 1 matrix on its right: a vector with the matrix's shape block
    space matrix = array({1, 1}, {integer(7)});
    element* shape = matrix.shape_pointer;
    space& widened = sum(scalar(integer(5)), matrix);
    EXPECT_EQ(widened.rank, 1);
    EXPECT_EQ(widened.depth, 1);
    EXPECT_EQ(widened.shape_pointer, shape);
    EXPECT_EQ(widened.flags, ISVECTOR | ISONEELEMENT | HASINTEGER);
    EXPECT_EQ(at(0).value.integer, 12);
    clear();
    // the other way round the result keeps the matrix's rank
    space& kept = sum(array({1, 1}, {integer(7)}), scalar(integer(5)));
    EXPECT_EQ(kept.rank, 2);
    EXPECT_EQ(kept.flags, ISARRAY | ISONEELEMENT | HASINTEGER);
    clear();
    space& vector = sum(vec({integer(1)}), ints({1, 2, 3}));
    EXPECT_EQ(vector.elements, 3u);
    EXPECT_EQ(at(2).value.integer, 4);
}

TEST_F(Add, NonConformableOperandsAreRefused) {
    refused(17, array({2, 3}, std::vector<element>(6, integer(1))),
            array({3, 2}, std::vector<element>(6, integer(1))));
    clear();
    refused(17, ints({1, 2}), array({2, 2}, std::vector<element>(4, integer(1))));
    clear();
    refused(17, ints({1, 2}), ints({1, 2, 3}));
    clear();
    element a{};
    a.kind = ASCII;
    a.value.ascii = 'a';
    refused(17, vec({a, a}), scalar(integer(1)));
    clear();
    space address = scalar(integer(1));
    address.flags |= ISADDRESS;
    refused(17, scalar(integer(1)), address);
}

TEST_F(Add, ResultReusesABlockOnlyItHoldsAlone) {
    // the array's own block
    space v = ints({1, 2, 3});
    element* block = v.data_pointer;
    sum(v, scalar(integer(1)));
    EXPECT_EQ(sp->data_pointer, block);
    clear();

    // two scalars: the right operand's block
    space r = scalar(integer(2));
    element* right = r.data_pointer;
    sum(scalar(integer(1)), r);
    EXPECT_EQ(sp->data_pointer, right);
    clear();

    // a value added to itself (DUPLICATE): its one block, no new one
    v = ints({1, 2, 3});
    int64_t before = liveblocks();
    sum(v, share(v));
    EXPECT_EQ(sp->data_pointer, v.data_pointer);
    EXPECT_EQ(blockcount(sp->data_pointer), 1);
    EXPECT_EQ(blockcount(sp->shape_pointer), 1);
    EXPECT_EQ(liveblocks(), before);
    EXPECT_EQ(at(2).value.integer, 6);
    clear();

    // operands that variables hold: a new block, the variables keep their values
    space x = ints({1, 2, 3}), y = ints({10, 20, 30});
    space xs = share(x), ys = share(y);
    sum(x, y);
    EXPECT_NE(sp->data_pointer, x.data_pointer);
    EXPECT_NE(sp->data_pointer, y.data_pointer);
    EXPECT_EQ(at(0).value.integer, 11);
    EXPECT_EQ(x.data_pointer[0].value.integer, 1);
    EXPECT_EQ(y.data_pointer[0].value.integer, 10);
    clear();
    dereferencepoint(&xs);
    dereferencepoint(&ys);

    // copy flag 1: always a new block
    v = ints({1, 2});
    sum(v, scalar(integer(1)), 1);
    EXPECT_NE(sp->data_pointer, v.data_pointer);
}

TEST_F(Add, OctonionPayloadsAreWrittenOnlyWhenUnshared) {
    space own = vec({octonion(1), octonion(11)});
    double* payload = own.data_pointer[1].value.octonion;
    sum(own, scalar(integer(1)));
    EXPECT_EQ(at(1).value.octonion, payload);
    EXPECT_EQ(payload[0], 12);
    clear();

    // a payload that another value shares (as RESHAPE makes) stays as it was
    space first = vec({octonion(1)});
    space second = vec({first.data_pointer[0]});
    referencedataelems(second.data_pointer, 1);
    payload = first.data_pointer[0].value.octonion;
    sum(first, scalar(integer(1)));
    EXPECT_NE(at(0).value.octonion, payload);
    EXPECT_EQ(at(0).value.octonion[0], 2);
    EXPECT_EQ(payload[0], 1);
    EXPECT_EQ(blockcount(payload), 1);
    clear();
    dereferencepoint(&second);

    // two octonion scalars: the right operand's payload takes the sum
    space r = scalar(octonion(1));
    payload = r.data_pointer[0].value.octonion;
    sum(scalar(octonion(1)), r);
    EXPECT_EQ(at(0).value.octonion, payload);
    EXPECT_EQ(payload[7], 16);
}

TEST_F(Add, NamedElementsGiveUnnamedResults) {
    sum(vec({named(integer(1), "one"), named(integer(2), "two")}), scalar(integer(1)));
    EXPECT_EQ(at(0).attributes & NAMED, 0);
    EXPECT_EQ(at(1).value.integer, 3);
}

TEST_F(Add, ProbableOperandsGiveAProbableResult) {
    space drawn = ints({1, 2});
    drawn.flags |= ISPROBABLE;
    EXPECT_TRUE(sum(scalar(integer(1)), drawn).flags & ISPROBABLE);
}

// ------------------------------------------------------- nested values
TEST_F(Add, NestedValuesAddElementByElement) {
    // (1 (2 3)) + 10, and 10 + (1 (2 3))
    for (bool scalarleft : {false, true}) {
        space nest = vec({integer(1), sub(ints({2, 3}))});
        space ten = scalar(integer(10));
        space& result = scalarleft ? sum(ten, nest) : sum(nest, ten);
        EXPECT_TRUE(result.flags & STRUCTURED);
        EXPECT_EQ(at(0).value.integer, 11);
        ASSERT_EQ(at(1).kind, SUBARRAY);
        const space& inner = *at(1).value.subarray;
        EXPECT_EQ(inner.flags, ISVECTOR | HASINTEGER);
        EXPECT_EQ(inner.data_pointer[1].value.integer, 13);
        clear();
    }
    // a nested value with itself, same rank
    space n = vec({sub(ints({1, 2})), real(0.5)});
    space& twice = sum(n, share(n));
    EXPECT_EQ(twice.flags, ISVECTOR | STRUCTURED | HASREAL);
    EXPECT_EQ(at(0).value.subarray->data_pointer[1].value.integer, 4);
    EXPECT_EQ(at(1).value.real, 1.0);
    clear();
    // every element meets an enclosed scalar: every result is a subarray
    space mixture = vec({integer(1), sub(ints({2, 3}))});
    space enclosed = scalar(sub(ints({10, 20})));
    sum(mixture, enclosed);
    ASSERT_EQ(at(0).kind, SUBARRAY);
    ASSERT_EQ(at(1).kind, SUBARRAY);
    EXPECT_EQ(at(0).value.subarray->data_pointer[1].value.integer, 21);
    EXPECT_EQ(at(1).value.subarray->data_pointer[1].value.integer, 23);
    clear();
    // an empty subarray gives the other element itself, whole, as an empty
    // operand gives the other operand at the top level: the result holds no
    // subarray
    for (bool emptyleft : {true, false}) {
        space withempty = vec({integer(1), sub(emptyvector())});
        space five = scalar(named(integer(5), "five"));
        char* name = five.data_pointer[0].name;
        space& result = emptyleft ? sum(withempty, five) : sum(five, withempty);
        EXPECT_EQ(result.flags, ISVECTOR | HASINTEGER);
        EXPECT_EQ(result.depth, 1);
        EXPECT_EQ(at(0).value.integer, 6);
        EXPECT_EQ(at(1).kind, INTEGER);
        EXPECT_EQ(at(1).value.integer, 5);
        EXPECT_EQ(at(1).attributes, NAMED);
        EXPECT_EQ(at(1).name, name);
        EXPECT_EQ(blockcount(name), 1);  // the operand has let its reference go
        clear();
    }
    // the same rank: an empty item on either side gives the other item
    sum(vec({sub(emptyvector()), integer(1)}), vec({sub(ints({1, 0})), integer(1)}));
    EXPECT_EQ(at(0).value.subarray->data_pointer[0].value.integer, 1);
    EXPECT_EQ(at(0).value.subarray->elements, 2u);
    clear();
    sum(vec({sub(ints({1, 0})), integer(1)}), vec({sub(emptyvector()), integer(1)}));
    EXPECT_EQ(at(0).value.subarray->elements, 2u);
}

// A nested call counts its flops in the count of the call that made it.
TEST_F(Add, FlopsCountEveryPairOnce) {
    std::vector<element> reals(7, real(0.5));
    sum(vec(reals), vec(reals));
    EXPECT_EQ(flopos, 8);
    clear();
    std::vector<element> quaternions(10, quaternion(1, 2, 3, 4));
    double total = from_coprocessor[0].total_flops;
    sum(vec(quaternions), vec(quaternions));
    EXPECT_EQ(flopos, 41);
    EXPECT_EQ(from_coprocessor[0].total_flops, total + 41);
    clear();
    sum(vec({real(1), sub(vec({real(1), real(2)}))}), scalar(real(1)));
    EXPECT_EQ(flopos, 4);
}

// ------------------------------------------------------------ refusals
TEST_F(Add, KindsWithoutASumAreRefused) {
    // a file among integers: refused before anything is written
    space files = vec({integer(1), fileelement(), integer(3)});
    refused(162, files, scalar(integer(1)));
    EXPECT_EQ(sp[-1].data_pointer[0].value.integer, 1);
    EXPECT_EQ(sp[-1].flags & (HASINTEGER | HASFILE), HASINTEGER | HASFILE);
    clear();
    // the same in a new block: the block goes, the operands stay
    space shared = vec({integer(1), fileelement()});
    space holder = share(shared);
    refused(162, shared, scalar(integer(1)));
    clear();
    dereferencepoint(&holder);

    // a subarray where the flags promise a homogeneous loop: 991
    space hidden = vec({sub(ints({1})), integer(2)});
    hidden.flags &= ~(STRUCTURED | COMPLEXED);
    refused(991, hidden, scalar(integer(1)));
    clear();
    // a unicode scalar in the general loop: 994
    element u{};
    u.kind = UNICODE;
    space wide = scalar(u);
    wide.flags = ISSCALAR | HASINTEGER;
    refused(994, vec({integer(1), real(2)}), wide);
    clear();
    // kind 0 in a homogeneous same-rank loop: 162
    space hollow = ints({1, 2});
    hollow.data_pointer[0].kind = 0;
    refused(162, ints({1, 2}), hollow);
    hollow.data_pointer[0].kind = INTEGER;
}

TEST_F(Add, NestedPairsNeedRoomOnTheStack) {
    space* base = sp;
    sp = &stack[STACKSIZE + STACKHEADROOM - 2];
    refused(806, vec({sub(ints({1}))}), scalar(integer(1)));
    dereferencepoint(sp--);
    dereferencepoint(sp);
    sp = base;
}

// A value nested as deep as a nested pair may go, and one level deeper,
// which only enclosed literals inside one another can make: refused by the
// limit of the nesting.
TEST_F(Add, NestingIsBoundedBeforeTheThreadStackIs) {
    sum(deep(MAXNESTING), scalar(integer(1)));
    const space* inner = sp;
    for (uint32_t i = 0; i < MAXNESTING; i++) inner = inner->data_pointer[0].value.subarray;
    EXPECT_EQ(inner->data_pointer[0].value.integer, 2);
    clear();
    push(deep(MAXNESTING + 1));
    push(scalar(integer(1)));
    testing::internal::CaptureStderr();
    EXPECT_THROW(run(), unwinding);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("\n1103 - "), 0u);
    EXPECT_EQ(sp[-1].data_pointer[0].kind, SUBARRAY);
}

// ------------------------------------------------------ several slots
// The same sums serially and split over p slots with the threshold lowered
// to p (as SERIAL does): the same values, kinds and flags.
class SplitAdd : public Split<Add> {};

using maker = std::function<void(std::vector<space>&)>;  // pushes the two operands

struct split_case {
    const char* name;
    maker operands;
};

std::vector<split_case> splitcases() {
    return {
        {"integers overflowing in the last slices",
         [](std::vector<space>& v) {
             v.push_back(vecof(61, [](uint32_t i) { return integer(i > 40 ? 2147483600 + i : i); }));
             v.push_back(scalar(integer(100)));
         }},
        {"reals, scalar on the left",
         [](std::vector<space>& v) {
             v.push_back(scalar(real(0.25)));
             v.push_back(vecof(50, [](uint32_t i) { return real(i / 3.0); }));
         }},
        {"same rank, shared operands (new block)",
         [](std::vector<space>& v) {
             space a = vecof(45, [](uint32_t i) { return complexof(i, 1, i % 2 ? FORM_POLAR : FORM_NUMBER); });
             space b = vecof(45, [](uint32_t i) { return real(i); });
             v.push_back(a);
             v.push_back(b);
             v.push_back(share(a));
             v.push_back(share(b));
         }},
        {"duplicated value",
         [](std::vector<space>& v) {
             space a = vecof(40, [](uint32_t i) { return quaternion(i, 1, 2, 3); });
             v.push_back(a);
             v.push_back(share(a));
         }},
        {"octonions in place",
         [](std::vector<space>& v) {
             v.push_back(vecof(33, [](uint32_t i) { return octonion(i); }));
             v.push_back(scalar(integer(1)));
         }},
        {"mixed kinds and names",
         [](std::vector<space>& v) {
             v.push_back(vecof(47, [](uint32_t i) {
                 return i % 3 == 0 ? named(integer(i), "n") : i % 3 == 1 ? real(i) : complexof(i, -1.0);
             }));
             v.push_back(scalar(integer(1)));
         }},
        {"nested values across the slices",
         [](std::vector<space>& v) {
             v.push_back(vecof(38, [](uint32_t i) {
                 return i % 4 == 0 ? sub(vec({integer(i), sub(vec({real(i)}))})) : integer(i);
             }));
             v.push_back(scalar(sub(vec({real(0.5), integer(2)}))));
         }},
        {"the deepest nesting in a worker's slice",
         [](std::vector<space>& v) {
             v.push_back(vecof(40, [](uint32_t i) { return i == 38 ? sub(deep(MAXNESTING - 1)) : integer(i); }));
             v.push_back(scalar(integer(1)));
         }},
        // the result's depth and STRUCTURED come from one slice alone
        {"one nested empty, in the last slice",
         [](std::vector<space>& v) {
             v.push_back(vecof(41, [](uint32_t i) { return i == 40 ? sub(emptyvector()) : integer(i); }));
             v.push_back(scalar(integer(1)));
         }},
        {"nested empties in the first slice, a deeper one in the last",
         [](std::vector<space>& v) {
             v.push_back(scalar(real(0.5)));
             v.push_back(vecof(44, [](uint32_t i) {
                 return i < 2 ? sub(emptyvector()) : i == 43 ? sub(vec({sub(emptyvector())})) : integer(i);
             }));
         }},
        {"nested same rank",
         [](std::vector<space>& v) {
             v.push_back(vecof(30, [](uint32_t i) { return i % 5 == 0 ? sub(vec({integer(i)})) : real(i); }));
             v.push_back(vecof(30, [](uint32_t i) { return i % 3 == 0 ? sub(vec({real(1), real(2)})) : integer(i); }));
         }},
    };
}

TEST_P(SplitAdd, SplitSumsEqualSerialSums) {
    for (const split_case& c : splitcases()) {
        SCOPED_TRACE(c.name);
        std::vector<space> values;
        c.operands(values);
        expectsplitasserial({values[0], values[1]}, [&](int copy) { run(copy); });
        for (size_t extra = 2; extra < values.size(); extra++) dereferencepoint(&values[extra]);
        clear();
    }
}

// A subarray that its nested call refuses, which no check of the flags of
// the value that holds it can see.
element refusedinside() { return sub(vec({integer(1), fileelement()})); }

// A refusal that only a worker's slice meets: the worker reports, and the
// join gives both operands back as the serial run leaves them, whether the
// operand's block was its own or shared.
TEST_P(SplitAdd, AWorkerFailureUnwindsAtTheJoin) {
    uint32_t n = 64;
    for (bool shared : {false, true}) {
        std::vector<element> items;
        for (uint32_t i = 0; i < n; i++) items.push_back(i == n - 2 ? refusedinside() : integer(i));
        space v = vec(items);
        space kept = shared ? share(v) : space{};
        element* block = v.data_pointer;
        uint32_t flags = v.flags;
        push(v);
        push(scalar(integer(1)));
        testing::internal::CaptureStderr();
        run();
        EXPECT_THROW(wait_for_coprocessors(), unwinding);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\n162 - Incompatible data types for the dyadic operator.\n\nInstruction:\n . OPERATOR:\t\t+");
        ASSERT_EQ(sp - stack, 2);
        EXPECT_EQ(sp->data_pointer[0].value.integer, 1);
        sp--;
        EXPECT_EQ(sp->data_pointer, block);
        EXPECT_EQ(sp->flags, flags);
        EXPECT_EQ(at(0).value.integer, 0);
        EXPECT_EQ(at(n - 2).kind, SUBARRAY);
        EXPECT_EQ(at(n - 1).value.integer, n - 1);
        sp++;
        clear();
        dereferencepoint(&kept);
    }
}

// While an error is being handled, a join that finds a failed slice only
// settles the job.
TEST_P(SplitAdd, AJoinInsideAnUnwindDoesNotUnwindAgain) {
    std::vector<element> items(64, integer(1));
    items[63] = refusedinside();
    push(vec(items));
    push(scalar(integer(1)));
    testing::internal::CaptureStderr();
    run();
    try {
        unwind(-1);
    } catch (const unwinding&) {
        EXPECT_NO_THROW(wait_for_coprocessors());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(coprocessors_pending());
    EXPECT_EQ(sp[-1].data_pointer[63].kind, SUBARRAY);
}

// The join completes the flags of the result where it lies, and of nothing
// that took its slot after it moved.
TEST_P(SplitAdd, TheJoinCompletesOnlyTheResultItsJobMade) {
    std::vector<element> items(40, integer(1));
    items.back() = integer(2147483647);  // a real only in the last slice
    push(vec(items));
    push(scalar(integer(1)));
    run();
    space moved = *sp;
    *sp = scalar(integer(5));
    wait_for_coprocessors();
    EXPECT_EQ(sp->flags, ISSCALAR | HASINTEGER);
    dereferencepoint(sp);
    *sp = moved;
}

// A refusal in the main slice after the posts: the workers are collected and
// the operands stay on the stack as they were.
TEST_P(SplitAdd, AMainSliceFailureLeavesTheOperands) {
    for (bool inplace : {true, false}) {
        std::vector<element> items;
        for (uint32_t i = 0; i < 64; i++) items.push_back(i == 0 ? refusedinside() : integer(i));
        space v = vec(items);
        space holder{};
        if (!inplace) holder = share(v);
        refused(162, v, scalar(integer(1)));
        EXPECT_FALSE(coprocessors_pending());
        EXPECT_EQ(sp[-1].data_pointer[63].value.integer, 63);
        clear();
        if (!inplace) dereferencepoint(&holder);
    }
}

// A kind that the flags name and the sum refuses never reaches a worker:
// the call is refused before the posts, also where only a worker's slice
// holds it.
TEST_P(SplitAdd, KindRefusalsComeBeforeTheHandOff) {
    std::vector<element> items(64, integer(1));
    items[62] = fileelement();
    refused(162, vec(items), scalar(integer(1)));
    EXPECT_FALSE(coprocessors_pending());
    EXPECT_EQ(sp[-1].data_pointer[0].value.integer, 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, SplitAdd, testing::Values(2u, 5u, 9u, 16u));

// ------------------------------------------------------ out of storage
// The sum of a vector with one long subarray and 1, under a limit on the
// address space that leaves no room for the nested sum's block: serially,
// then with three slots, where that pair lies in a worker's slice. Both
// report 27 and leave both operands as they were. Run in a child process,
// which the limit goes with; its exit code tells what went wrong (it ends
// without a word to the workers, which end with it).
void outofstorageonaworker() {
    constexpr uint32_t slots = 3, n = 64, longer = 1u << 21;
    makeslots(slots);
    if (startcoprocessors() != slots) std::_Exit(2);
    MIN_PARALLEL = slots;
    space cell = operatorcell(ADD, 0, "+");
    for (uint32_t active : {1u, slots}) {
        processors = active;
        space inner = newvector(longer);
        for (uint32_t i = 0; i < longer; i++) inner.data_pointer[i] = integer(i);
        finishvalue(inner);
        std::vector<element> items;
        for (uint32_t i = 0; i < n; i++) items.push_back(i == n - 2 ? sub(inner) : integer(i));
        *++sp = vec(items);
        space before = *sp;
        *++sp = scalar(integer(1));
        rlimit unlimited{}, limit{};
        getrlimit(RLIMIT_AS, &unlimited);
        limit = unlimited;
        limit.rlim_cur = addressspace() + longer * sizeof(element) / 2;
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
        try {
            add(&sp, &cell, quads, 0);
            wait_for_coprocessors();
            std::_Exit(4);
        } catch (const unwinding&) {
        }
        setrlimit(RLIMIT_AS, &unlimited);
        if (sp != stack + 2 || sp->data_pointer[0].value.integer != 1) std::_Exit(5);
        const space& left = sp[-1];
        if (left.data_pointer != before.data_pointer || left.flags != before.flags) std::_Exit(6);
        if (left.data_pointer[n - 2].value.subarray != before.data_pointer[n - 2].value.subarray) std::_Exit(7);
        if (left.data_pointer[n - 1].value.integer != n - 1) std::_Exit(8);
        for (; sp > stack; sp--) dereferencepoint(sp);
    }
    std::_Exit(0);
}

TEST(OutOfStorage, AWorkerGivesTheOperandsBackAsTheSerialRun) {
    EXPECT_EXIT(outofstorageonaworker(), testing::ExitedWithCode(0),
                "27 - out of main storage\\.\n\n27 - out of main storage\\.\n$");
}

}  // namespace
