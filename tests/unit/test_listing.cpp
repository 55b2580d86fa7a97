// The cell listing: the listing form (display mode, depth 0) and the source
// form (precise mode, or inside a body) of every cell kind and of functions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tavrin/instructions.h"
#include "tavrin/printer.h"
#include "tavrin/support.h"
#include "test_cases.h"
#include "test_values.h"

namespace {

// Builds cells the way the translator does and drops every block it made.
struct cells : blockkeeper {
    // The slot counts from 0 while the listing counts from 1 in decimal, so slot 2 prints as &3.
    // The element block goes to the keeper, not to the cell.
    space local(int32_t rank, int64_t slot) {
        space c{};
        c.rank = rank;
        c.flags = (rank == RANK_LOCALVARIABLE ? ISVARIABLE : ISADDRESS) | ISLOCAL;
        c.elements = 1;
        c.data_pointer = keep(newelements(1));
        c.data_pointer[0].kind = INTEGER;
        c.data_pointer[0].form = FORM_NUMBER;
        c.data_pointer[0].value.integer = slot;
        return c;
    }
    // The elements field holds the length of the name without its terminating zero. A global name
    // is passed with ISOPERATOR added to its flags, see REFERENCE and GLOBALADDRESS.
    space name(int32_t rank, uint32_t flags, uint16_t scope, const char* text) {
        space c{};
        c.rank = rank;
        c.flags = flags;
        c.text = keep(stringdup(text));
        c.depth = 1;
        c.scope_code = scope;
        c.elements = static_cast<uint32_t>(std::strlen(text));
        return c;
    }
    // Without a word the text stays null and the lister falls back on the instruction's own name.
    // For REDUCE, SCAN and OUTERPRODUCT, second is the function applied. For a guard, second is
    // the guarded instruction and third the function of that one, so IF_YES, REDUCE, ADD prints as
    // ADD REDUCE IF_YES.
    space op(uint16_t opcode, const char* word = nullptr, uint16_t second = 0, uint32_t third = 0,
             uint32_t flags = ISOPERATOR) {
        space c{};
        c.rank = RANK_OPERATOR;
        c.flags = flags;
        if (word) c.text = keep(stringdup(word));
        c.opcode = opcode;
        c.second = second;
        c.third = third;
        return c;
    }
    space integers(std::vector<int64_t> values) {
        space s = newvector(static_cast<uint32_t>(values.size()));
        // A vector brings two blocks, shape and data. Both are handed over one by one because the
        // keeper drops blocks and does not release whole values.
        keep(s.shape_pointer);
        keep(s.data_pointer);
        for (size_t i = 0; i < values.size(); i++) {
            s.data_pointer[i].kind = INTEGER;
            s.data_pointer[i].form = FORM_NUMBER;
            s.data_pointer[i].value.integer = values[i];
        }
        finishvalue(s);
        return s;
    }
    // A FUNCTION cell whose code table holds a header copy, the body and the
    // terminating cell.
    space function(int16_t arguments, uint16_t locals, std::vector<space> body,
                   const char* keyword = nullptr, uint32_t flags = ISFUNCTION) {
        space f{};
        f.rank = RANK_FUNCTION;
        f.flags = flags;
        if (keyword) f.text = keep(stringdup(keyword));
        f.arguments = arguments;
        f.locals = locals;
        // The body passed in already ends with end(), unlike a table that adds its own
        // FUNCTIONEND. For + and FUNCTIONEND the elements field is 3 and the table has four cells:
        // the header at 0, the body at 1 and 2, and a last cell left as newcode made it.
        f.elements = static_cast<uint32_t>(body.size() + 1);
        f.code = keep(newcode(body.size() + 2));
        f.code[0] = f;
        // Plain copies without extra references: the blocks of the body cells belong to the
        // keeper, which drops each of them once, however many tables point to them.
        for (size_t i = 0; i < body.size(); i++) f.code[i + 1] = body[i];
        return f;
    }
    // Has no word, so the text FUNCTIONEND in the expected listings comes from the instruction
    // name.
    space end() { return op(FUNCTIONEND); }
};

// A case stores a builder instead of a finished cell because the table lives at namespace scope.
// Each test run calls the builder with its own cells object, and the blocks go when that object
// does.
struct cellcase {
    const char* what;
    std::function<space(cells&)> cell;
    const char* listing;  // display mode, depth 0
    const char* source;   // precise mode, depth 0
    const char* body;     // display mode, depth 1
};

// Test names show the case, not its bytes.
void PrintTo(const cellcase& c, std::ostream* out) { *out << c.what; }

// Names of global scope carry ISOPERATOR besides their variable or address bit; the names of the
// SAIG, SAIL and SLIL scopes in the table do not.
const uint32_t REFERENCE = ISVARIABLE | ISOPERATOR;
const uint32_t GLOBALADDRESS = ISADDRESS | ISOPERATOR;

// The source form keeps addresses on the current line and starts references and label addresses on
// a new one, indented by three blanks per depth: \nx at depth 0 becomes \n and three blanks before
// x at depth 1. Literals such as "\x02" "a b\x03" are split because a hexadecimal escape would
// otherwise take the following a as one more digit.
const cellcase CASES[] = {
    {"local variable", [](cells& c) { return c.local(RANK_LOCALVARIABLE, 0); },
     " . STACK VARIABLE:\t&1", " &1", " &1"},
    {"local address", [](cells& c) { return c.local(RANK_LOCALADDRESS, 2); },
     " . STACK ADDRESS:\t&3", " @&3", " @&3"},

    {"global address", [](cells& c) { return c.name(RANK_ADDRESS, GLOBALADDRESS, SCOPE_SGIG, "x"); },
     " . GLOBAL ADDRESS:\tx", " @x", " @x"},
    {"SAIG address", [](cells& c) { return c.name(RANK_ADDRESS, ISADDRESS, SCOPE_SAIG, "x"); },
     " . SAIG . ADDRESS:\t_x", " @_x", " @_x"},
    {"SAIL address", [](cells& c) { return c.name(RANK_ADDRESS, ISADDRESS, SCOPE_SAIL, "x"); },
     " . SAIL ADDRESS:\t$x", " @$x", " @$x"},
    {"SLIL address", [](cells& c) { return c.name(RANK_ADDRESS, ISADDRESS, SCOPE_SLIL, "x"); },
     " . LOCAL ADDRESS:\t.x", " @.x", " @.x"},

    {"global reference", [](cells& c) { return c.name(RANK_VARIABLE, REFERENCE, SCOPE_SGIG, "x"); },
     " . GLOBAL VARIABLE:\tx", "\nx", "\n   x"},
    {"SAIG reference", [](cells& c) { return c.name(RANK_VARIABLE, ISVARIABLE, SCOPE_SAIG, "w"); },
     " . SAIG . VARIABLE:\t _w", "\n _w", "\n    _w"},
    {"SAIL reference", [](cells& c) { return c.name(RANK_VARIABLE, ISVARIABLE, SCOPE_SAIL, "y"); },
     " . SAIL VARIABLE:\t $y", "\n $y", "\n    $y"},
    {"SLIL reference", [](cells& c) { return c.name(RANK_VARIABLE, ISVARIABLE, SCOPE_SLIL, "z"); },
     " . LOCAL VARIABLE:\t .z", "\n .z", "\n    .z"},
    {"label address", [](cells& c) { return c.name(RANK_LABEL, ISADDRESS, 0, "%l"); },
     " . LABEL:\t\t%l", "\n @%l", "\n    @%l"},
    // names that the name rules would split or take for something else go
    // between 0x02 and 0x03 in the source form
    {"quoted reference", [](cells& c) { return c.name(RANK_VARIABLE, REFERENCE, SCOPE_SGIG, "a b"); },
     " . GLOBAL VARIABLE:\ta b", "\n\x02" "a b\x03", "\n   \x02" "a b\x03"},
    {"reference that starts like OR",
     [](cells& c) { return c.name(RANK_VARIABLE, REFERENCE, SCOPE_SGIG, "value"); },
     " . GLOBAL VARIABLE:\tvalue", "\n\x02value\x03", "\n   \x02value\x03"},
    {"quoted SAIL reference", [](cells& c) { return c.name(RANK_VARIABLE, ISVARIABLE, SCOPE_SAIL, "x-y"); },
     " . SAIL VARIABLE:\t $x-y", "\n \x02$x-y\x03", "\n    \x02$x-y\x03"},
    {"quoted address", [](cells& c) { return c.name(RANK_ADDRESS, GLOBALADDRESS, SCOPE_SGIG, "a;b"); },
     " . GLOBAL ADDRESS:\ta;b", " @\x02" "a;b\x03", " @\x02" "a;b\x03"},
    {"address of any first character", [](cells& c) { return c.name(RANK_ADDRESS, GLOBALADDRESS, SCOPE_SGIG, "value!"); },
     " . GLOBAL ADDRESS:\tvalue!", " @value!", " @value!"},

    {"unused", [](cells&) { space s{}; s.rank = RANK_UNUSED; s.flags = ISVARIABLE; return s; },
     " . Unused name!\n", " . Unused name!\n", " . Unused name!\n"},
    {"invalid", [](cells&) { space s{}; s.rank = RANK_INVALID; s.flags = ISVARIABLE; return s; },
     " . Unused symbol!\n", " . Unused symbol!\n", " . Unused symbol!\n"},

    {"operator word", [](cells& c) { return c.op(ADD, "+"); }, " . OPERATOR:\t\t+", " +", " +"},
    {"operator without word", [](cells& c) { return c.op(ADD); }, " . OPERATOR:\t\tADD", " ADD",
     " ADD"},
    {"print", [](cells& c) { return c.op(PRINT, "PRINT", PRINT); }, " . OPERATOR:\t\tPRINT\n",
     " PRINT", " PRINT"},
    {"reduce names its function first", [](cells& c) { return c.op(REDUCE, "SUM", ADD); },
     " . OPERATOR:\t\tADD . OPERATOR:\t\tSUM", " SUM", " SUM"},
    {"scan", [](cells& c) { return c.op(SCAN, nullptr, MAXIMUM); },
     " . OPERATOR:\t\tMAXIMUM . OPERATOR:\t\tSCAN", " SCAN", " SCAN"},
    {"outer product", [](cells& c) { return c.op(OUTERPRODUCT, "OUTER", MULTIPLY); },
     " . OPERATOR:\t\tMULTIPLY . OPERATOR:\t\tOUTER", " OUTER", " OUTER"},
    {"jump ends its line", [](cells& c) { return c.op(JUMP, "JUMP"); }, " . OPERATOR:\t\tJUMP",
     " JUMP\n", " JUMP\n   "},
    {"check without word", [](cells& c) { return c.op(CHECK); }, " . OPERATOR:\t\tCHECK",
     " CHECK\n", " CHECK\n   "},
    {"local label", [](cells& c) { return c.op(NOOP, "%l"); }, " . LOCAL LABEL:\t%l", "\n  %l",
     "\n  %l"},
    {"shown comment", [](cells& c) { return c.op(NOOP, "hi there", 216); },
     " . COMMENT:\t\thi there", " \"hi there\"\n", " \"hi there\"\n"},
    {"noop word", [](cells& c) { return c.op(NOOP, "NOOP"); }, " . OPERATOR:\t\tNOOP",
     " NOOP\n", " NOOP\n"},
    {"noop without word", [](cells& c) { return c.op(NOOP); }, " . OPERATOR:\t\tNOOP", " NOOP",
     " NOOP"},
    {"guarded reduce", [](cells& c) { return c.op(IF_YES, nullptr, REDUCE, ADD); },
     " . OPERATOR:\t\tADD REDUCE . OPERATOR:\t\tIF_YES", " ADD REDUCE IF_YES", " ADD REDUCE IF_YES"},
    {"guarded print", [](cells& c) { return c.op(IF_NO, nullptr, PRINT); },
     " . OPERATOR:\t\tPRINT . OPERATOR:\t\tIF_NO", " PRINT IF_NO", " PRINT IF_NO"},
    {"guard with word", [](cells& c) { return c.op(IF_YES, "?Y", ADD); },
     " . OPERATOR:\t\tADD . OPERATOR:\t\t?Y", " ?Y", " ?Y"},
    {"guard of a function", [](cells& c) { return c.op(IF_NO, "?N", 65531, 0, ISFUNCTION); },
     " . OPERATOR:\t\t?N", " ?N", " ?N"},
    {"guards of both kinds",
     [](cells& c) { return c.op(IF_NO, nullptr, REDUCE, ADD | BOTHGUARDS); },
     " . OPERATOR:\t\tADD REDUCE . OPERATOR:\t\tIF_NO", " ADD REDUCE IF_YES IF_NO",
     " ADD REDUCE IF_YES IF_NO"},
};

class ListCell : public testing::TestWithParam<cellcase> {};

TEST_P(ListCell, ListingAndSourceForms) {
    const cellcase& c = GetParam();
    cells b;
    // Built once and printed three times, so the later checks also rely on printing leaving the
    // cell as it was. The cell points into blocks of b, which has to outlive it.
    space cell = c.cell(b);
    EXPECT_EQ(printed(cell, DISPLAY), c.listing);
    EXPECT_EQ(printed(cell, PRECISE), c.source);
    EXPECT_EQ(printed(cell, DISPLAY, 1), c.body);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListCell, testing::ValuesIn(CASES), casename{});

// A plain TEST may reuse the name ListCell because the parameterized cases are registered under
// Cases/ListCell, so the two do not meet in one suite with different fixtures.
TEST(ListCell, DeeperBodiesIndentMore) {
    cells b;
    // Two levels give six blanks, and the blank that precedes a scoped name makes seven. JUMP puts
    // the same six after its line break, ready for the next cell.
    EXPECT_EQ(printed(b.name(RANK_VARIABLE, ISVARIABLE, SCOPE_SAIL, "y"), PRECISE, 2),
              "\n       $y");
    EXPECT_EQ(printed(b.op(JUMP, "JUMP"), PRECISE, 2), " JUMP\n      ");
    // A label stands one level further out than the code around it: two blanks at depth 1, and 2 +
    // 2 * 3 = 8 at depth 3.
    EXPECT_EQ(printed(b.op(NOOP, "%l"), PRECISE, 3), "\n        %l");
    // The optional last argument is text the output begins with; the cell is appended right after
    // it.
    EXPECT_EQ(printed(b.op(ADD, "+"), DISPLAY, 0, "Instruction:\n"), "Instruction:\n . OPERATOR:\t\t+");
}

// The argument count is signed because -1 stands for a function without a fixed count. In that
// case the keyword is printed, or a colon when there is none.
struct headercase {
    int16_t arguments;
    uint16_t locals;
    const char* keyword;
    const char* header;
};

TEST(ListFunction, HeadersOfEveryArity) {
    // VARS appears when there are locals. Counts from 0 to 3 have words of their own, while five
    // arguments are spelled out as ARGS 5 FUNCTION. The two rows with -1 have no line break after
    // the header, so the body goes on in the same line.
    const headercase headers[] = {
        {0, 0, nullptr, "\n NILADIC\n   "},       {1, 0, nullptr, "\n MONADIC\n   "},
        {2, 0, nullptr, "\n DYADIC\n   "},        {3, 1, nullptr, "\n VARS 1 TRIADIC\n   "},
        {5, 2, nullptr, "\n VARS 2 ARGS 5 FUNCTION\n   "},
        {-1, 0, nullptr, "\n :"},                 {-1, 0, "NEADIC", "\n NEADIC"},
    };
    for (const headercase& h : headers) {
        // Created inside the loop so that the blocks of one header are dropped before the next
        // function is built.
        cells b;
        space f = b.function(h.arguments, h.locals, {b.op(ADD, "+"), b.end()}, h.keyword);
        std::string expected = std::string(h.header) + " + FUNCTIONEND\n";
        EXPECT_EQ(printed(f, PRECISE), expected) << h.arguments;
        EXPECT_EQ(printed(f, DISPLAY), expected) << "the same in every form";
    }
}

TEST(ListFunction, BodyCellsPrintInSourceForm) {
    cells b;
    space f = b.function(2, 0,
                         {b.name(RANK_VARIABLE, REFERENCE, SCOPE_SGIG, "x"), b.op(ADD, "+"),
                          b.local(RANK_LOCALVARIABLE, 0), b.integers({1, 2}), b.end()});
    // The display mode asked for holds for the outermost cell only: inside the body x starts a
    // line instead of being announced as a GLOBAL VARIABLE. The line of three blanks comes from
    // the header's indent followed by the line break of x.
    EXPECT_EQ(printed(f, DISPLAY), "\n DYADIC\n   \n   x + &1 ( 1 2 ) FUNCTIONEND\n");
    // Depth 1 moves each line three blanks to the right, and the closing line break is followed by
    // the indent of the enclosing body.
    EXPECT_EQ(printed(f, DISPLAY, 1),
              "\n    DYADIC\n      \n      x + &1 ( 1 2 ) FUNCTIONEND\n   ");
}

TEST(ListFunction, CommentsJumpsAndLabelsEndTheirLines) {
    cells b;
    space f = b.function(1, 0,
                         {b.op(NOOP, "note", 216), b.op(JUMP, "JUMP"), b.op(NOOP, "%l"),
                          b.op(CHECK, "CHECK"), b.end()});
    // The comment ends with a bare line break, so JUMP has just its own blank. JUMP then breaks
    // the line and indents by three, and the label starts with a break of its own, which leaves a
    // line of blanks between them. CHECK indents again, so FUNCTIONEND has four.
    EXPECT_EQ(printed(f, PRECISE),
              "\n MONADIC\n    \"note\"\n JUMP\n   \n  %l CHECK\n    FUNCTIONEND\n");
}

TEST(ListFunction, OperatorFunctionEndsWithTheMark) {
    cells b;
    // ISOPERATOR on the function cell adds OPERATOR after FUNCTIONEND; the header is the same as
    // for an ordinary monadic function.
    space f = b.function(1, 0, {b.op(ADD, "+"), b.end()}, nullptr, ISFUNCTION | ISOPERATOR);
    EXPECT_EQ(printed(f, PRECISE), "\n MONADIC\n    + FUNCTIONEND OPERATOR\n");
}

TEST(ListFunction, NestedFunctionIsOneLevelDeeper) {
    cells b;
    space inner = b.function(0, 0, {b.op(ADD, "+"), b.end()});
    space outer = b.function(1, 0, {inner, b.end()});
    // The inner function ends with a line break and the three blanks of the outer body, and the
    // blank before the outer FUNCTIONEND makes four. The outer table holds a copy of the inner
    // cell that points to the same code table.
    EXPECT_EQ(printed(outer, PRECISE),
              "\n MONADIC\n   \n    NILADIC\n       + FUNCTIONEND\n    FUNCTIONEND\n");
}

}  // namespace
