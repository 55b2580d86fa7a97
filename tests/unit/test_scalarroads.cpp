// Scalar operands of the scalar functions, driven directly on the value
// stack: every function of the instruction list, on scalars of every kind
// (zeros, infinities and NaNs among them), gives what its element loops give
// on a vector of that element, serially and split: the same element bit for
// bit, the same flags and counts, or the same report with the operands as
// they were; in the operands' own blocks and in new ones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tavrin/globals.h"
#include "tavrin/scalar.h"
#include "scalar/frame_common.h"
#include "test_fixtures.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// Scalars of every kind, with the forms and attributes the frames carry.
std::vector<element> samples() {
    return {character('a'),
            character('0'),
            number(UNICODE, {0x263A}),
            integer(0),
            integer(1, FORM_BOOLEAN),
            integer(-3),
            integer(5, FORM_BINARY),
            integer(2147483647),
            integer(-2147483647),
            real(0),
            real(-0.0),
            real(2.5),
            real(-1e308),
            real(4.9e-324),
            real(INF),
            real(-INF),
            real(NAN_),
            named(real(0.5), "x"),
            complexof(3, 4),
            complexof(0, 0),
            complexof(-0.5, 2, FORM_POLAR),
            complexof(INF, 0),
            complexof(NAN_, 1),
            quaternion(1, 2, 3, 4),
            quaternion(0, 0, 0, 0),
            octonion(1)};
}

// A copy that owns what it holds: its own name and octonion payload.
element own(const element& e) {
    element copy = e;
    if (e.kind == OCTONION) {
        copy.value.octonion = newoctonion();
        std::memcpy(copy.value.octonion, e.value.octonion, 8 * sizeof(double));
    } else if (e.kind != QUATERNION && (e.attributes & NAMED) && e.name) {
        copy.name = stringdup(e.name);
    }
    return copy;
}

void release(std::vector<element>& items) {
    for (element& e : items) dereferencedataelems(&e, 1);
}

// Standard error kept in a file for the whole test: what a call reports is
// what the file gained (stderr is unbuffered).
class reportlog {
    FILE* file = std::tmpfile();
    int saved = dup(STDERR_FILENO);
    long seen = 0;

  public:
    reportlog() { dup2(fileno(file), STDERR_FILENO); }
    ~reportlog() {
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::fclose(file);
    }
    std::string since() {
        long end = lseek(fileno(file), 0, SEEK_END);
        std::string text(static_cast<size_t>(end - seen), '\0');
        if (pread(fileno(file), text.data(), text.size(), seen) < 0) text = "unread";
        seen = end;
        return text;
    }
};

// What a call left: the report, or the top's first element and the flags
// that speak of it.
struct outcome {
    std::string report;
    std::string first;
    uint32_t flags = 0;
    double operations = 0;
};

class ScalarRoads : public Split<Instruction> {
  protected:
    int64_t state = 0;
    reportlog reports;

    // The first call of a function that reads #CT repairs it for good.
    void SetUp() override {
        Split::SetUp();
        repairedtolerance(quads);
        blocks = liveblocks();
    }

    // Runs the function of the cell's opcode on what the stack holds.
    void call(uint16_t opcode) {
        const scalarfunction& f = Scalarfunctions[opcode];
        from_coprocessor[0].current_flops = 0.0;
        if (f.dyadic) f.dyadic(&sp, &cell, quads, 0);
        else if (f.monadic) f.monadic(sp, &cell, quads, 0);
        else f.drawing(sp, &cell, quads, 0, &state);
        wait_for_coprocessors();
    }

    outcome run(uint16_t opcode, int64_t seed) {
        state = seed;
        outcome o;
        double before = operations;
        space* top = sp;
        element* data = sp->data_pointer;
        try {
            call(opcode);
        } catch (const unwinding&) {
            o.report = "refused";
        }
        o.report += reports.since();
        if (o.report.empty()) {
            o.first = bits(at(0));
            o.flags = sp->flags & (PRODUCEDBITS | ISPROBABLE);
            o.operations = operations - before;
            if (Scalarfunctions[opcode].dyadic) {  // the dyadic frame clears every cell it writes
                EXPECT_EQ(unwholecell(sp->data_pointer, sp->rank == 0 ? 1 : sp->elements), "");
            }
        } else {
            EXPECT_EQ(sp, top) << "the operands stay";
            EXPECT_EQ(sp->data_pointer, data);
        }
        return o;
    }

    // The operand: the scalar itself, or a vector of four of it; a shared
    // one keeps a further holder until the call is over.
    void place(const element& e, bool alone, bool shared, std::vector<space>& holders) {
        std::vector<element> items = {own(e)};
        if (!alone)
            for (int i = 0; i < 3; i++) items.push_back(own(e));
        push(alone ? scalar(items[0]) : vec(items));
        if (shared) holders.push_back(share(*sp));
    }

    outcome road(uint16_t opcode, const element* left, const element& right, bool alone, bool shared) {
        std::vector<space> holders;
        if (left) place(*left, alone, shared, holders);
        place(right, left ? true : alone, shared, holders);
        outcome o = run(opcode, 12345);
        clear();
        for (space& s : holders) dereferencepoint(&s);
        return o;
    }

    void expectsame(const outcome& scalar, const outcome& loop, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(scalar.report, loop.report);
        if (!scalar.report.empty() || !loop.report.empty()) return;
        EXPECT_EQ(scalar.first, loop.first);
        EXPECT_EQ(scalar.flags, loop.flags);
        EXPECT_EQ(scalar.operations * 4, loop.operations);
    }

    // The scalar road, in the operands' blocks and in new ones, against the
    // loop over a vector, whose first element has the scalar's pair.
    void compare(uint16_t opcode, const element* left, const element& right, const std::string& what) {
        SCOPED_TRACE(what);
        outcome loop = road(opcode, left, right, false, false);
        outcome own = road(opcode, left, right, true, false);
        outcome shared = road(opcode, left, right, true, true);
        expectsame(own, loop, what + " in place");
        expectsame(shared, loop, what + " in a new block");
    }
};

TEST_P(ScalarRoads, EveryFunctionOnScalarsOfEveryKind) {
    std::vector<element> values = samples();
    for (uint16_t opcode = 0; opcode < OPCODES; opcode++) {
        const scalarfunction& f = Scalarfunctions[opcode];
        if (!f.dyadic && !f.monadic && !f.drawing) continue;
        use(opcode, Instructions[opcode]);
        for (const element& r : values) {
            if (!f.dyadic) {
                compare(opcode, nullptr, r, std::string(Instructions[opcode]) + " " + bits(r));
                continue;
            }
            for (const element& l : values)
                compare(opcode, &l, r, bits(l) + " " + Instructions[opcode] + " " + bits(r));
        }
    }
    release(values);
}

INSTANTIATE_TEST_SUITE_P(Slots, ScalarRoads, testing::Values(1u, 3u));

}  // namespace
