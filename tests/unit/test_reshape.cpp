// RESHAPE driven directly: the shapes given, the repetition and the cut, the
// shape's conversion, the refusals, and what shared blocks keep.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/structural.h"
#include "test_fixtures.h"

namespace {

// RESHAPE on two operands of its own, not on the stack.
class Reshape : public Instruction {
  protected:
    space data{}, shape{};
    std::string report;

    void SetUp() override {
        Instruction::SetUp();
        use(RESHAPE, "RESHAPE");
    }
    void TearDown() override {
        release();
        Instruction::TearDown();
    }
    void release() {
        dereferencepoint(&data);
        dereferencepoint(&shape);
        data = shape = space{};
    }
    int run(space d, space s) {
        release();
        data = d;
        shape = s;
        testing::internal::CaptureStderr();
        int result = reshape(&data, &shape, &cell);
        report = testing::internal::GetCapturedStderr();
        return result;
    }
    std::vector<int64_t> axes() const {
        std::vector<int64_t> a;
        for (int32_t i = 0; i < data.rank; i++) a.push_back(data.shape_pointer[i].value.integer);
        return a;
    }
    std::vector<double> values() const {
        std::vector<double> v;
        for (uint32_t i = 0; i < data.elements; i++) {
            const element& e = data.data_pointer[i];
            v.push_back(e.kind == REAL ? e.value.real : static_cast<double>(e.value.integer));
        }
        return v;
    }
};

struct shape_case {
    const char* name;
    space (*data)();
    space (*shape)();
    std::vector<int64_t> axes;
    std::vector<double> values;
    uint32_t flags;
};

TEST_F(Reshape, ShapesRepeatOrCutTheData) {
    std::vector<shape_case> cases = {
        {"scalar to a matrix", [] { return scalar(integer(5)); }, [] { return ints({2, 3}); }, {2, 3},
         {5, 5, 5, 5, 5, 5}, ISARRAY | HASINTEGER},
        {"vector cut by a scalar", [] { return ints({1, 2, 3}); }, [] { return scalar(integer(5)); }, {5},
         {1, 2, 3, 1, 2}, ISVECTOR | HASINTEGER},
        {"cut", [] { return ints({1, 2, 3, 4, 5}); }, [] { return ints({2}); }, {2}, {1, 2},
         ISVECTOR | HASINTEGER},
        {"to one element", [] { return ints({7, 8}); }, [] { return ints({1, 1}); }, {1, 1}, {7},
         ISARRAY | ISONEELEMENT | HASINTEGER},
        {"same count", [] { return ints({1, 2, 3, 4}); }, [] { return ints({2, 2}); }, {2, 2}, {1, 2, 3, 4},
         ISARRAY | HASINTEGER},
        {"whole reals as lengths", [] { return ints({1, 2}); }, [] { return vec({real(2.0), real(3.0)}); },
         {2, 3}, {1, 2, 1, 2, 1, 2}, ISARRAY | HASINTEGER},
        {"complex length", [] { return ints({4}); }, [] { return vec({number(COMPLEX, {3, 0})}); }, {3},
         {4, 4, 4}, ISVECTOR | HASINTEGER},
        {"octonion length", [] { return ints({4}); },
         [] { return vec({number(OCTONION, {2, 0, 0, 0, 0, 0, 0, 0})}); }, {2}, {4, 4}, ISVECTOR | HASINTEGER},
        {"named lengths", [] { return ints({1, 2}); }, [] { return vec({named(integer(2), "n"), integer(2)}); },
         {2, 2}, {1, 2, 1, 2}, ISARRAY | HASINTEGER},
        {"to nothing", [] { return ints({1, 2}); }, [] { return ints({2, 0}); }, {2, 0}, {}, ISARRAY | ISEMPTY},
        {"nothing to nothing", [] { return ints({}); }, [] { return ints({0}); }, {0}, {}, ISVECTOR | ISEMPTY},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(c.data(), c.shape()), 0) << report;
        EXPECT_EQ(report, "");
        EXPECT_EQ(axes(), c.axes);
        EXPECT_EQ(values(), c.values);
        EXPECT_EQ(data.flags, c.flags);
        EXPECT_EQ(data.elements, c.values.size());
        EXPECT_EQ(data.depth, 1);
        EXPECT_EQ(data.data_pointer == nullptr, c.values.empty());
        EXPECT_EQ(shape.shape_pointer, nullptr);
        EXPECT_EQ(shape.data_pointer, nullptr);
    }
}

TEST_F(Reshape, RefusalsChangeNothing) {
    struct refusal {
        int code;
        space (*data)();
        space (*shape)();
    };
    std::vector<refusal> cases = {
        {10, [] { return ints({1}); },
         [] {
             space m = ints({1, 1});
             m.rank = 2;
             m.shape_pointer = static_cast<element*>(Reallocate(m.shape_pointer, 2 * sizeof(element)));
             m.shape_pointer[0] = integer(1), m.shape_pointer[1] = integer(2);
             finishvalue(m);
             return m;
         }},
        {1101, [] { return ints({1}); }, [] { return vec({sub(ints({2}))}); }},
        {1102, [] { return ints({1}); }, [] { return vec({integer(2), character('a')}); }},
        {113, [] { return ints({1}); }, [] { return vec({real(2.5), real(3.0)}); }},
        {113, [] { return ints({1}); }, [] { return ints({-1}); }},
        {113, [] { return ints({1}); }, [] { return vec({number(COMPLEX, {3, 1})}); }},
        {113, [] { return ints({1}); }, [] { return vec({number(QUATERNION, {3, 0, 0, 1e-300})}); }},
        {113, [] { return ints({1}); }, [] { return vec({real(INFINITY)}); }},
        {11, [] { return ints({}); }, [] { return ints({3}); }},
        {146, [] { return ints({1}); }, [] { return ints({65536, 65536}); }},
        // whole lengths beside a refused one keep their kind and form
        {113, [] { return ints({1}); }, [] { return vec({real(2.0), real(-1.0)}); }},
        {1102, [] { return ints({1, 2}); }, [] { return vec({integer(0, FORM_BOOLEAN), character('.')}); }},
        {113, [] { return ints({1, 2}); }, [] { return vec({real(0.5), integer(1, FORM_BOOLEAN)}); }},
        {11, [] { return ints({}); }, [] { return vec({named(integer(2), "n"), real(3.0)}); }},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.code);
        space d = c.data(), s = c.shape();
        space before = d, shapebefore = s;
        uint32_t m = s.rank == 0 ? 1 : s.elements;
        std::vector<element> lengths(s.data_pointer, s.data_pointer + m);
        ASSERT_EQ(run(d, s), 1);
        EXPECT_EQ(report.find('\n' + std::to_string(c.code) + " - "), 0u) << report;
        EXPECT_NE(report.find("Instruction:\n . OPERATOR:\t\tRESHAPE"), std::string::npos);
        EXPECT_EQ(std::memcmp(&before, &data, sizeof(space)), 0);
        EXPECT_EQ(std::memcmp(&shapebefore, &shape, sizeof(space)), 0);
        EXPECT_EQ(std::memcmp(lengths.data(), shape.data_pointer, m * sizeof(element)), 0);
    }
}

// The copies of a file share its stream and take their references on its
// name and the value it keeps, in a value of files alone and beside other
// elements; the last copy to go closes the stream.
TEST_F(Reshape, FilesAreCopiedSharingTheirStream) {
    for (bool mixed : {false, true}) {
        SCOPED_TRACE(mixed);
        element file = fileelement();
        file.attributes = NAMED;
        file.name = stringdup("data");
        auto* stream = static_cast<filestream*>(newblock(sizeof(filestream)));
        stream->handle = std::tmpfile();
        file.value.file.stream = stream;
        file.value.file.saved = newholder();
        *file.value.file.saved = ints({1, 2});
        char* name = file.name;
        space* saved = file.value.file.saved;
        space d = mixed ? vec({file, integer(7)}) : scalar(file);
        ASSERT_EQ(run(d, ints({2, 3})), 0) << report;
        EXPECT_EQ(data.elements, 6u);
        uint32_t files = mixed ? 3 : 6;
        for (uint32_t i = 0; i < 6; i++) {
            const element& e = data.data_pointer[i];
            EXPECT_EQ(e.kind, mixed && i % 2 ? INTEGER : FILEKIND) << i;
            if (e.kind == FILEKIND) {
                EXPECT_EQ(e.value.file.stream, stream);
            }
        }
        EXPECT_EQ(blockcount(stream), files);
        EXPECT_EQ(blockcount(name), files);
        EXPECT_EQ(blockcount(saved), files);
        EXPECT_EQ(data.flags & (HASFILE | KINDBITS), mixed ? HASFILE | HASINTEGER : HASFILE);
        release();
    }
}

TEST_F(Reshape, AnEmptyShapeKeepsTheData) {
    space own = ints({1, 2, 3});
    element* block = own.data_pointer;
    ASSERT_EQ(run(own, ints({})), 0);
    EXPECT_EQ(axes(), (std::vector<int64_t>{3}));
    EXPECT_EQ(data.data_pointer, block);
    EXPECT_EQ(data.flags, ISVECTOR | HASINTEGER | INOUT);

    space bound = ints({4, 5});
    space kept = share(bound);
    ASSERT_EQ(run(bound, ints({})), 0);
    EXPECT_NE(data.data_pointer, kept.data_pointer);
    EXPECT_EQ(values(), (std::vector<double>{4, 5}));
    EXPECT_EQ(data.flags, ISVECTOR | HASINTEGER);
    dereferencepoint(&kept);
}

// A variable's value and a variable's shape list stay as they were.
TEST_F(Reshape, SharedBlocksAreNotWritten) {
    for (uint32_t p : {1u, 2u, 5u}) {
        SCOPED_TRACE(p);
        space value = ints({1, 2});
        space kept = share(value);
        ASSERT_EQ(run(value, ints({p})), 0);
        EXPECT_EQ(kept.data_pointer[0].value.integer, 1);
        EXPECT_EQ(kept.elements, 2u);
        EXPECT_EQ(blockcount(kept.data_pointer), p == 2 ? 2 : 1);
        release();
        dereferencepoint(&kept);
    }
    space lengths = vec({real(3.0)});
    space bound = share(lengths);
    ASSERT_EQ(run(ints({1}), lengths), 0);
    EXPECT_EQ(bound.data_pointer[0].kind, REAL);
    EXPECT_EQ(values(), (std::vector<double>{1, 1, 1}));
    dereferencepoint(&bound);
}

// Repetition shares holders and gives octonions payloads of their own; a
// cut shares both; releasing everything leaves no block behind.
TEST_F(Reshape, NestedAndOctonionCopies) {
    space v = vec({sub(ints({1, 2})), number(OCTONION, {1, 2, 3, 4, 5, 6, 7, 8})});
    space* holder = v.data_pointer[0].value.subarray;
    double* payload = v.data_pointer[1].value.octonion;
    ASSERT_EQ(run(v, ints({5})), 0);
    EXPECT_EQ(data.data_pointer[2].value.subarray, holder);
    EXPECT_EQ(data.data_pointer[4].value.subarray, holder);
    EXPECT_EQ(blockcount(holder), 3);
    EXPECT_NE(data.data_pointer[3].value.octonion, payload);
    EXPECT_EQ(data.data_pointer[3].value.octonion[7], 8);
    EXPECT_EQ(blockcount(payload), 1);
    EXPECT_EQ(data.flags, ISVECTOR | STRUCTURED | HASOCTONION);

    space shared = vec({sub(ints({1})), number(OCTONION, {1, 0, 0, 0, 0, 0, 0, 0}), integer(3)});
    space kept = share(shared);
    ASSERT_EQ(run(shared, ints({2})), 0);
    EXPECT_EQ(blockcount(kept.data_pointer[0].value.subarray), 2);
    EXPECT_EQ(blockcount(kept.data_pointer[1].value.octonion), 2);
    // the integer was cut off: the flags no longer name it
    EXPECT_EQ(data.flags, ISVECTOR | STRUCTURED | HASOCTONION);
    EXPECT_EQ(data.depth, 2);
    ASSERT_EQ(run(share(kept), ints({1})), 0);
    EXPECT_EQ(data.flags, ISVECTOR | ISONEELEMENT | STRUCTURED);
    ASSERT_EQ(run(kept, scalar(integer(3))), 0);  // the data are handed over
    EXPECT_EQ(data.data_pointer[2].value.integer, 3);
}

// The depth counts what the kept subarrays hold, whatever depth the data
// had: an enclosed scalar as a vector literal writes it has depth 0, an atom
// counts only what it encloses.
TEST_F(Reshape, DepthCountsWhatTheSubarraysHold) {
    struct depth_case {
        const char* name;
        space (*data)();
        space (*shape)();
        int16_t depth;
        uint32_t flags;
    };
    static auto literal = [](space inner) {
        space s = scalar(sub(inner));
        s.flags |= ISSTRUCTURE;
        s.depth = 0;
        return s;
    };
    std::vector<depth_case> cases = {
        {"enclosed scalar repeated", [] { return literal(ints({1, 2})); }, [] { return ints({3}); }, 2,
         ISVECTOR | STRUCTURED},
        {"enclosed scalar kept", [] { return literal(ints({1, 2})); }, [] { return ints({1}); }, 2,
         ISVECTOR | ISONEELEMENT | STRUCTURED},
        {"enclosed nested vector to a matrix",
         [] { return literal(vec({sub(ints({1, 2})), sub(ints({3}))})); }, [] { return ints({2, 2}); }, 3,
         ISARRAY | STRUCTURED},
        {"atom of a scalar repeated",
         [] {
             space a = vec({sub(scalar(integer(5)))});
             a.flags = ISSCALAR | STRUCTURED | ISSTRUCTURE;
             return a;
         },
         [] { return ints({2}); }, 1, ISVECTOR | STRUCTURED},
        {"cut to a plain element", [] { return vec({integer(3), sub(ints({1, 2}))}); }, [] { return ints({1}); },
         1, ISVECTOR | ISONEELEMENT | HASINTEGER},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(c.data(), c.shape()), 0) << report;
        EXPECT_EQ(data.depth, c.depth);
        EXPECT_EQ(data.flags, c.flags);
    }
}

// A cut lets go of what the cells beyond it held, and the flags name only
// the kinds that are left.
TEST_F(Reshape, ACutReleasesTheRest) {
    space v = vec({integer(1), real(2), sub(ints({3}))});
    ASSERT_EQ(run(v, ints({1})), 0);
    EXPECT_EQ(data.flags, ISVECTOR | ISONEELEMENT | HASINTEGER);
    EXPECT_EQ(data.depth, 1);
    space files = vec({fileelement(), fileelement()});
    ASSERT_EQ(run(files, ints({1})), 0);
    EXPECT_EQ(data.flags, ISVECTOR | ISONEELEMENT | HASFILE);
    ASSERT_EQ(run(scalar(fileelement()), ints({0})), 0);
    EXPECT_EQ(data.flags, ISVECTOR | ISEMPTY);
}

// An interrupt noted while the data grow stops the growth between two
// chunks of copies: the copies made let go again, and the data keep their
// own elements, as before the call.
TEST_F(Reshape, AnInterruptStopsALongGrowth) {
    data = vec({sub(ints({1, 2})), integer(3)});
    shape = ints({4 * SLICECHUNK});
    space* holder = data.data_pointer[0].value.subarray;
    std::string out, err;
    bool unwound = false;
    captured(out, err, [&] {
        executionsignals();
        std::raise(SIGINT);
        try {
            reshape(&data, &shape, &cell);
        } catch (const unwinding&) {
            unwound = true;
        }
    });
    std::signal(SIGINT, SIG_DFL);
    EXPECT_TRUE(unwound);
    EXPECT_NE(out.find("** User interrupt. **"), std::string::npos);
    EXPECT_FALSE(signalnoted());
    ASSERT_EQ(data.elements, 2u);
    EXPECT_EQ(data.data_pointer[0].value.subarray, holder);
    EXPECT_EQ(blockcount(holder), 1);
    EXPECT_EQ(data.data_pointer[1].value.integer, 3);
}

}  // namespace
