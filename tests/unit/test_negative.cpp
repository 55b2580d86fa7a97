// NEGATIVE and CONJUGATE driven directly on the value stack: the rules by
// kind and form, the storage choice, nested values, the refusals, and the
// same results split over several slots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavrin/scalar.h"
#include "test_fixtures.h"

namespace {

class Monadic : public Instruction {
  protected:
    void SetUp() override {
        Instruction::SetUp();
        use(NEGATIVE, "NEGATIVE");
    }
    void run(int copy = 0) {
        from_coprocessor[0].current_flops = 0.0;  // as the interpreter does per instruction
        if (cell.opcode == NEGATIVE)
            negative(sp, &cell, quads, copy);
        else
            conjugate(sp, &cell, quads, copy);
    }
    space& apply(space operand, int copy = 0) {
        push(operand);
        run(copy);
        return *sp;
    }
    // Refused: the report begins with the code; the operand is where it was.
    std::string refused(int code, space operand) {
        push(operand);
        element* block = sp->data_pointer;
        std::string report = refusal(code, [&] { run(); });
        EXPECT_EQ(sp->data_pointer, block);
        return report;
    }
};

// ------------------------------------------------------ element kinds
struct rule_case {
    const char* name;
    element source;
    std::vector<double> parts;  // of the result
    uint16_t form, attributes;
    double flops;
};

TEST_F(Monadic, NegativeByKindAndForm) {
    const double inf = INFINITY;
    std::vector<rule_case> cases = {
        {"largest integer", integer(2147483647), {-2147483647}, FORM_NUMBER, 0, 0},
        {"smallest integer", integer(-2147483647), {2147483647}, FORM_NUMBER, 0, 0},
        {"binary integer", number(INTEGER, {5}, FORM_BINARY, RMARK | SILENT), {-5}, FORM_BINARY, 0, 0},
        {"boolean integer", number(INTEGER, {1}, FORM_BOOLEAN, DEGREES), {-1}, FORM_NUMBER, DEGREES, 0},
        {"zero real", real(0.0), {-0.0}, FORM_NUMBER, 0, 1},
        {"infinite real", number(REAL, {inf}, FORM_LOGICAL, RMARK), {-inf}, FORM_NUMBER, 0, 1},
        {"binary character 1", number(ASCII, {1}, FORM_BINARY, SILENT), {255}, FORM_BINARY, SILENT, 0},
        {"binary character 128", number(ASCII, {128}, FORM_BINARY), {128}, FORM_BINARY, 0, 0},
        {"binary character 0", number(ASCII, {0}, FORM_BINARY), {0}, FORM_BINARY, 0, 0},
        {"complex", number(COMPLEX, {3, 4}, FORM_NUMBER, RMARK | SILENT), {-3, -4}, FORM_NUMBER, RMARK, 2},
        {"cartesian complex", number(COMPLEX, {3, 0}, FORM_CARTESIAN), {-3, -0.0}, FORM_CARTESIAN, 0, 2},
        {"polar complex", number(COMPLEX, {2, 0}, FORM_POLAR, DEGREES), {-2, -0.0}, FORM_POLAR, DEGREES, 12},
        {"converted complex", number(COMPLEX, {1, 1}, 72), {-1, -1}, FORM_NUMBER, 0, 2},
        {"binary complex", number(COMPLEX, {1, 1}, FORM_BINARY), {-1, -1}, FORM_NUMBER, 0, 2},
        {"quaternion", number(QUATERNION, {1, -2, 3, 0}, FORM_CARTESIAN), {-1, 2, -3, -0.0}, FORM_CARTESIAN, 0, 4},
        {"polar quaternion", number(QUATERNION, {1, 2, 3, 4}, FORM_POLAR), {-1, -2, -3, -4}, FORM_POLAR, 0, 4},
        {"octonion", octonion(1), {-1, -2, -3, -4, -5, -6, -7, -8}, FORM_NUMBER, 0, 8},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t kind = c.source.kind;
        space& result = apply(scalar(c.source));
        EXPECT_EQ(at(0).kind, kind);
        EXPECT_TRUE(sameparts(partsof(at(0)), c.parts));
        EXPECT_EQ(at(0).form, c.form);
        EXPECT_EQ(at(0).attributes, c.attributes);
        EXPECT_EQ(result.flags, ISSCALAR | kindbit(kind));
        EXPECT_EQ(flopos, c.flops);
        clear();
    }
}

TEST_F(Monadic, NegativeTwiceGivesBackEveryBit) {
    double quiet = std::nan("7");
    std::vector<element> items = {real(0.0), real(-0.0), real(quiet), real(-quiet), real(1e-310), real(INFINITY)};
    space original = vec(items);
    space kept = share(original);
    push(original);
    run();
    run();
    EXPECT_EQ(difference(*sp, kept), "");
    dereferencepoint(&kept);
}

TEST_F(Monadic, ConjugateByKind) {
    use(CONJUGATE, "CONJUGATE");
    std::vector<rule_case> cases = {
        {"integer", number(INTEGER, {7}, FORM_BOOLEAN, RMARK | SILENT), {7}, FORM_BOOLEAN, RMARK | SILENT, 0},
        {"real", number(REAL, {-0.5}, FORM_LOGICAL, RMARK), {-0.5}, FORM_LOGICAL, RMARK, 0},
        {"complex", number(COMPLEX, {1, 2}, FORM_NUMBER, SILENT | RMARK), {1, -2}, FORM_NUMBER, RMARK, 0},
        {"cartesian complex", number(COMPLEX, {1, 2}, FORM_CARTESIAN), {1, -2}, FORM_CARTESIAN, 0, 0},
        {"polar complex", number(COMPLEX, {1, 2}, FORM_POLAR, DEGREES), {1, -2}, FORM_POLAR, DEGREES, 0},
        {"converted complex", number(COMPLEX, {1, 2}, 24), {1, -2}, 24, 0, 0},
        {"binary complex", number(COMPLEX, {1, 2}, FORM_BINARY), {1, -2}, FORM_NUMBER, 0, 0},
        {"quaternion", number(QUATERNION, {1, 2, -3, 0}, 72), {1, -2, 3, -0.0}, 72, 0, 0},
        {"octonion", octonion(1), {1, -2, -3, -4, -5, -6, -7, -8}, FORM_NUMBER, 0, 0},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        apply(scalar(c.source));
        EXPECT_EQ(at(0).kind, c.source.kind);
        EXPECT_TRUE(sameparts(partsof(at(0)), c.parts));
        EXPECT_EQ(at(0).form, c.form);
        EXPECT_EQ(at(0).attributes, c.attributes);
        EXPECT_EQ(flopos, 0);
        clear();
    }
}

// A named constant: NEGATIVE lets the name go, CONJUGATE gives the element
// back whole, name included, in a new block as in its own.
TEST_F(Monadic, NamesGoOrStayWithTheRule) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "new block" : "in place");
        space v = vec({named(integer(3), "three"), named(number(ASCII, {2}, FORM_BINARY), "two")});
        space kept = shared ? share(v) : space{};
        apply(v);
        EXPECT_EQ(at(0).attributes, 0);
        EXPECT_EQ(at(1).attributes, NAMED);
        EXPECT_EQ(at(1).value.ascii, 254);
        clear();
        dereferencepoint(&kept);

        use(CONJUGATE, "CONJUGATE");
        space c = scalar(named(real(1.5), "pi-ish"));
        kept = shared ? share(c) : space{};
        apply(c);
        EXPECT_EQ(at(0).attributes, NAMED);
        EXPECT_STREQ(at(0).name, "pi-ish");
        clear();
        dereferencepoint(&kept);
        use(NEGATIVE, "NEGATIVE");
    }
}

// ------------------------------------------------------------ storage
TEST_F(Monadic, ResultReusesABlockOnlyItHoldsAlone) {
    space v = vec({integer(1), real(2), integer(3)});
    element* block = v.data_pointer;
    apply(v);
    EXPECT_EQ(sp->data_pointer, block);
    EXPECT_EQ(at(1).value.real, -2);
    EXPECT_EQ(sp->flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    clear();

    // a value also bound to a name keeps its elements
    space named = vec({integer(1), integer(2)});
    space kept = share(named);
    apply(named);
    EXPECT_NE(sp->data_pointer, kept.data_pointer);
    EXPECT_EQ(at(0).value.integer, -1);
    EXPECT_EQ(kept.data_pointer[0].value.integer, 1);
    EXPECT_EQ(blockcount(kept.data_pointer), 1);
    clear();
    dereferencepoint(&kept);

    // copy flag 1, and a nested call's 1 - 2, ask for a new block at count 1
    for (int copy : {1, -1}) {
        space own = vec({integer(4)});
        element* first = own.data_pointer;
        apply(own, copy);
        EXPECT_NE(sp->data_pointer, first);
        EXPECT_EQ(at(0).value.integer, -4);
        clear();
    }
}

// In place every octonion result takes over its operand's payload, so none
// is made; one payload held elsewhere too sends the call to a new block.
TEST_F(Monadic, OctonionPayloadsAreWrittenOnlyWhenUnshared) {
    space own = vec({octonion(1), octonion(10)});
    double* payloads[2] = {own.data_pointer[0].value.octonion, own.data_pointer[1].value.octonion};
    element* block = own.data_pointer;
    apply(own);
    EXPECT_EQ(sp->data_pointer, block);
    EXPECT_EQ(at(0).value.octonion, payloads[0]);
    EXPECT_EQ(at(1).value.octonion, payloads[1]);
    EXPECT_EQ(payloads[1][0], -10);
    clear();

    element o = octonion(1);
    take(o.value.octonion);  // a second cell holds the same payload
    element twin = o;
    space v = vec({o, octonion(10)});
    double* sharedpayload = o.value.octonion;
    double* ownpayload = v.data_pointer[1].value.octonion;
    block = v.data_pointer;
    apply(v);
    EXPECT_NE(sp->data_pointer, block);
    EXPECT_NE(at(0).value.octonion, sharedpayload);
    EXPECT_NE(at(1).value.octonion, ownpayload);
    EXPECT_EQ(sharedpayload[0], 1);
    EXPECT_EQ(at(0).value.octonion[0], -1);
    EXPECT_EQ(at(1).value.octonion[0], -10);
    EXPECT_EQ(blockcount(sharedpayload), 1);
    dereferencedataelems(&twin, 1);
}

TEST_F(Monadic, EmptyOperandStaysAsItIs) {
    space& result = apply(emptyvector());
    EXPECT_EQ(result.flags, ISVECTOR | ISEMPTY);
    EXPECT_EQ(result.data_pointer, nullptr);
}

// ------------------------------------------------------ nested values
// Nested values go into new holders of a new block, whoever else holds them.
TEST_F(Monadic, NestedValuesInPlaceAndShared) {
    space inner = vec({integer(2), sub(vec({real(3), octonion(1)}))});
    space boundinner = share(inner);  // the subarray is also a variable's value
    space v = vec({integer(1), sub(inner), sub(vec({integer(5)}))});
    element* block = v.data_pointer;
    apply(v);
    EXPECT_NE(sp->data_pointer, block);
    EXPECT_EQ(sp->flags & (STRUCTURED | HASINTEGER), STRUCTURED | HASINTEGER);
    EXPECT_EQ(at(0).value.integer, -1);
    const space& first = *at(1).value.subarray;
    EXPECT_EQ(first.data_pointer[0].value.integer, -2);
    EXPECT_EQ(first.data_pointer[1].value.subarray->data_pointer[1].value.octonion[7], -8);
    EXPECT_NE(first.data_pointer, boundinner.data_pointer);
    EXPECT_EQ(at(2).value.subarray->data_pointer[0].value.integer, -5);
    EXPECT_EQ(boundinner.data_pointer[0].value.integer, 2);
    EXPECT_EQ(boundinner.data_pointer[1].value.subarray->data_pointer[0].value.real, 3);
    clear();
    dereferencepoint(&boundinner);

    // the whole nested value shared: the name's value is unchanged
    space whole = vec({sub(vec({integer(7), real(8)})), integer(9)});
    space bound = share(whole);
    apply(whole);
    EXPECT_EQ(at(0).value.subarray->data_pointer[1].value.real, -8);
    EXPECT_EQ(bound.data_pointer[0].value.subarray->data_pointer[1].value.real, 8);
    clear();
    dereferencepoint(&bound);
}

// A holder shared between cells, as repetition makes, is not written through.
TEST_F(Monadic, SharedHoldersAreNotWrittenThrough) {
    element s = sub(vec({integer(1), integer(2)}));
    take(s.value.subarray);
    space v = vec({s, s});
    apply(v);
    EXPECT_EQ(at(0).value.subarray->data_pointer[0].value.integer, -1);
    EXPECT_EQ(at(1).value.subarray->data_pointer[0].value.integer, -1);
    EXPECT_NE(at(0).value.subarray, at(1).value.subarray);
}

// ------------------------------------------------------------ refusals
TEST_F(Monadic, RefusalsLeaveTheOperand) {
    // a plain character is refused before any cell is written
    space chars = vec({number(ASCII, {1}, FORM_BINARY), number(ASCII, {'a'}), number(ASCII, {2}, FORM_BINARY)});
    refused(164, chars);
    EXPECT_EQ(at(0).value.ascii, 1);
    EXPECT_EQ(at(2).value.ascii, 2);
    clear();

    // in a new block the shared value is untouched
    space shared = vec({number(ASCII, {1}, FORM_BINARY), number(ASCII, {'a'})});
    space kept = share(shared);
    refused(164, shared);
    EXPECT_EQ(kept.data_pointer[0].value.ascii, 1);
    clear();
    dereferencepoint(&kept);

    std::string report = refused(994, vec({integer(1), number(UNICODE, {66})}));
    EXPECT_EQ(report, "\n994 - implementation restriction.\n\nInstruction:\n . OPERATOR:\t\tNEGATIVE");
    clear();
    refused(994, scalar(number(UNICODE, {66})));
    clear();
    element file{};
    file.kind = FILEKIND;
    refused(994, vec({integer(1), file}));
    clear();
    // a subarray without STRUCTURED in the flags heads a homogeneous loop
    space odd = vec({integer(1)});
    odd.data_pointer[0] = sub(vec({integer(2)}));
    odd.flags = ISVECTOR | ISONEELEMENT | HASINTEGER;
    refused(991, odd);
    clear();

    use(CONJUGATE, "CONJUGATE");
    refused(994, vec({number(ASCII, {1}, FORM_BINARY)}));
}

// A refusal inside a subarray unwinds with the value as it was.
TEST_F(Monadic, NestedRefusalKeepsTheValueValid) {
    space v = vec({integer(1), sub(vec({integer(2), number(ASCII, {'x'})}))});
    refused(164, v);
    EXPECT_EQ(at(0).value.integer, 1);
    EXPECT_EQ(at(1).value.subarray->data_pointer[0].value.integer, 2);
}

TEST_F(Monadic, CountsEveryElementOnce) {
    operations = 0;
    apply(vec({real(1), number(COMPLEX, {1, 1}, FORM_POLAR), sub(vec({real(2), real(3)})), octonion(0)}));
    EXPECT_EQ(operations, 4 + 2);
    EXPECT_EQ(flopos, 1 + 12 + 2 + 8);
}

// ------------------------------------------------------ several slots
class SplitMonadic : public Split<Monadic> {};

std::vector<monadicsplit> splitcases() {
    return {
        {"integers in place", NEGATIVE, [](uint32_t i) { return integer(i); }, false},
        {"reals in a new block", NEGATIVE, [](uint32_t i) { return real(i / 3.0); }, true},
        {"mixed kinds and names", NEGATIVE,
         [](uint32_t i) {
             return i % 4 == 0 ? named(integer(i), "n")
                    : i % 4 == 1 ? number(COMPLEX, {1.0 * i, 2}, FORM_POLAR)
                    : i % 4 == 2 ? octonion(i) : number(ASCII, {1.0 * i}, FORM_BINARY);
         },
         false},
        {"nested values", NEGATIVE,
         [](uint32_t i) { return i % 5 == 0 ? sub(vec({integer(i), sub(vec({real(i)}))})) : real(i); }, true},
        {"octonions conjugated", CONJUGATE, [](uint32_t i) { return octonion(i); }, false},
        {"quaternions conjugated in a new block", CONJUGATE,
         [](uint32_t i) { return number(QUATERNION, {1.0 * i, 1, 2, 3}, FORM_CARTESIAN); }, true},
    };
}

TEST_P(SplitMonadic, SplitResultsEqualSerialResults) {
    for (const monadicsplit& c : splitcases()) {
        SCOPED_TRACE(c.name);
        use(c.opcode, c.name);
        expectsplitasserial(c, [&](int copy) { run(copy); });
    }
}

// Exactly MIN_PARALLEL elements run serially; one more is handed off.
TEST_P(SplitMonadic, HandsOffAboveTheThreshold) {
    uint32_t slots = processors;
    MIN_PARALLEL = 40;
    std::vector<element> items(40, integer(3));
    apply(vec(items));
    EXPECT_FALSE(coprocessors_pending());
    clear();
    items.push_back(integer(3));
    apply(vec(items));
    EXPECT_EQ(coprocessors_pending(), slots > 1);
    wait_for_coprocessors();
    EXPECT_EQ(at(40).value.integer, -3);
    MIN_PARALLEL = slots;
}

// The workers' kinds reach the flags at the join, COMPLEXED with them.
TEST_P(SplitMonadic, TheJoinCompletesTheFlags) {
    std::vector<element> items;
    for (uint32_t i = 0; i < 64; i++) items.push_back(i < 32 ? integer(i) : real(i));
    space v = vec(items);
    v.flags = ISVECTOR | HASINTEGER | HASREAL | COMPLEXED;
    apply(v);
    wait_for_coprocessors();
    EXPECT_EQ(sp->flags, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    EXPECT_EQ(at(63).value.real, -63);
}

// A subarray whose nested call is refused, which the flags of the value
// that holds it cannot show.
element refusedinside() { return sub(vec({integer(1), number(UNICODE, {65})})); }

// A refusal that only a worker's slice meets: the worker reports, and the
// join abandons the sentence with the operand back on the stack as a serial
// run leaves it, whether its block was its own or shared.
TEST_P(SplitMonadic, AWorkerFailureUnwindsAtTheJoin) {
    for (bool shared : {false, true}) {
        std::vector<element> items;
        for (uint32_t i = 0; i < 64; i++) items.push_back(i == 62 ? refusedinside() : integer(i));
        space v = vec(items);
        space kept = shared ? share(v) : space{};
        element* block = v.data_pointer;
        testing::internal::CaptureStderr();
        apply(v);
        EXPECT_THROW(wait_for_coprocessors(), unwinding);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\n994 - implementation restriction.\n\nInstruction:\n . OPERATOR:\t\tNEGATIVE");
        EXPECT_EQ(sp->data_pointer, block);
        EXPECT_EQ(at(1).value.integer, 1);
        EXPECT_EQ(at(62).kind, SUBARRAY);
        EXPECT_EQ(at(63).value.integer, 63);
        clear();
        dereferencepoint(&kept);
    }
}

// A refusal in the main slice after the posts: the workers are collected and
// the operand stays on the stack as it was.
TEST_P(SplitMonadic, AMainSliceFailureLeavesTheOperand) {
    for (bool inplace : {true, false}) {
        std::vector<element> items;
        for (uint32_t i = 0; i < 64; i++) items.push_back(i == 0 ? refusedinside() : integer(i));
        space v = vec(items);
        space kept = inplace ? space{} : share(v);
        refused(994, v);
        EXPECT_FALSE(coprocessors_pending());
        EXPECT_EQ(at(63).value.integer, 63);
        EXPECT_EQ(at(0).kind, SUBARRAY);
        clear();
        dereferencepoint(&kept);
    }
}

// A kind without a rule never reaches a worker, wherever it lies.
TEST_P(SplitMonadic, KindRefusalsComeBeforeTheHandOff) {
    std::vector<element> items(64, integer(2));
    items[62] = number(UNICODE, {65});
    refused(994, vec(items));
    EXPECT_FALSE(coprocessors_pending());
    EXPECT_EQ(at(0).value.integer, 2);
}

INSTANTIATE_TEST_SUITE_P(Slots, SplitMonadic, testing::Values(2u, 5u, 9u));

}  // namespace
