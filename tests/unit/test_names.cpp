// The name instructions: stores through local addresses, the tables that
// AT, GET and FORGET reach through value keys, and the scopes that CONTEXT
// enters and leaves.
#include "test_stackops.h"
#include "tavrin/support.h"

namespace {

using Names = Sentences;

space placeholder() {
    space p{};
    p.rank = RANK_VARIABLE;
    return p;
}

space localaddress(space* slot) {
    space a{};
    a.rank = RANK_ADDRESS;
    a.flags = ISADDRESS | ISLOCAL;
    a.elements = 1;
    a.bound = slot;
    return a;
}

// An activation with two local slots below an empty region.
class LocalSlots : public Names {
  protected:
    activation act{};
    space cell{};

    void SetUp() override {
        Names::SetUp();
        stack[1] = placeholder();
        stack[2] = placeholder();
        sp = stack + 2;
        act.locals = stack + 1;
        act.base = stack + 3;
        act.names = act.startnames = names;
        cell.rank = RANK_OPERATOR;
        cell.flags = ISOPERATOR;
        cell.text = stringdup("ASSIGN");
    }
    void TearDown() override {
        while (sp > stack + 2) popvalue();
        for (space* slot = stack + 1; slot <= stack + 2; slot++) {
            dereferencepoint(slot);
            *slot = space{};
        }
        sp = stack;
        dereferencepoint(&cell);
        Names::TearDown();
    }
    flow through(flow (*instruction)(activation&, space*), space* slot) {
        push(localaddress(slot));
        testing::internal::CaptureStderr();
        flow f = instruction(act, &cell);
        err += testing::internal::GetCapturedStderr();
        return f;
    }
};

TEST_F(LocalSlots, AssignAndSetStoreIntoTheSlotAndReleaseItsOldValue) {
    push(makeinteger(5));
    EXPECT_EQ(through(assign_instruction, stack + 1), NEXT);
    ASSERT_EQ(sp, stack + 3) << "ASSIGN keeps the value";
    EXPECT_EQ(stack[1].data_pointer[0].value.integer, 5);
    EXPECT_EQ(blockcount(stack[3].data_pointer), 2) << "the slot holds its own reference";

    EXPECT_EQ(through(set_instruction, stack + 2), NEXT);
    ASSERT_EQ(sp, stack + 2) << "SET takes both values off";
    EXPECT_EQ(stack[2].data_pointer[0].value.integer, 5);

    element* five = stack[1].data_pointer;
    push(makeinteger(6));
    through(set_instruction, stack + 1);
    EXPECT_EQ(stack[1].data_pointer[0].value.integer, 6);
    EXPECT_EQ(blockcount(five), 1) << "the replaced value let its reference go";
}

TEST_F(LocalSlots, GetReadsTheSlotAndForgetMakesItUnassignedAgain) {
    through(get_instruction, stack + 1);
    EXPECT_TRUE(sp->flags & ISEMPTY) << "an unassigned slot reads as the empty vector";
    popvalue();
    push(makeinteger(7));
    through(set_instruction, stack + 1);
    through(get_instruction, stack + 1);
    EXPECT_EQ(sp->data_pointer[0].value.integer, 7);
    popvalue();
    through(forget_instruction, stack + 1);
    EXPECT_EQ(sp, stack + 2);
    EXPECT_EQ(stack[1].rank, RANK_VARIABLE);
    EXPECT_EQ(stack[1].flags, 0u);
}

// A local address that outlived its activation designates no slot of the
// running one: storing through it is refused and the stack stays.
TEST_F(LocalSlots, AnAddressOfAnotherActivationsSlotIsRefused) {
    for (auto instruction : {assign_instruction, set_instruction}) {
        push(makeinteger(7));
        EXPECT_EQ(through(instruction, stack + 5), ERROREXIT);
        EXPECT_EQ(sp, stack + 4);
        popvalue();
        popvalue();
    }
    EXPECT_EQ(stack[1].flags, 0u);
    EXPECT_EQ(stack[2].flags, 0u);
    EXPECT_NE(err.find("55 - error in assign - cannot assign to non-variable."), std::string::npos);
}

// A key whose second character is a scope prefix names a symbol of the
// scope chain, made in the innermost table; any other a global symbol.
TEST_F(Names, AtBindsByTheSecondCharacterOfTheKey) {
    symbol* local = makesmallhashtab();
    scope* inner = pushtable(names, local);
    drop(local);  // the scope record holds the table
    run("'x_y' AT 'a.b' AT 'xy' AT CLEAR .", nullptr, inner);
    EXPECT_NE(checksmallhash(local, "x_y"), nullptr);
    EXPECT_NE(checksmallhash(local, "a.b"), nullptr);
    EXPECT_EQ(checkhash(table, "x_y"), nullptr);
    EXPECT_NE(checkhash(table, "xy"), nullptr);
    EXPECT_EQ(checksmallhash(local, "xy"), nullptr);
    popsymtabs(popsymtabs(inner));
}

TEST_F(Names, LookupsOfUnknownKeysMakeEmptySymbols) {
    run("'nothing' GET 'nothing' DO 'never' FORGET .");
    ASSERT_EQ(depth(), 2);
    EXPECT_TRUE(sp->flags & ISEMPTY);
    EXPECT_TRUE(sp[-1].flags & ISEMPTY);
    symbol* made = checkhash(table, "nothing");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value->flags, 0u);
    EXPECT_EQ(checkhash(table, "never"), nullptr);
    EXPECT_EQ(err, "");
}

// CONTEXT scopes last until the activation ends; PREVIOUS leaves only what
// the activation entered itself.
TEST_F(Names, ContextScopesEndWithTheActivation) {
    run("NEW CONTEXT 5 @$c SET NEW LARGE CONTEXT $c 6 @$d SET .");
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(sp->data_pointer[0].value.integer, 5);
    EXPECT_EQ(checkhash(table, "c"), nullptr);
    EXPECT_EQ(checkhash(table, "d"), nullptr);
    popvalue();

    symbol* local = makesmallhashtab();
    scope* inner = pushtable(names, local);
    drop(local);  // the scope record holds the table
    run("PREVIOUS CONTEXT PREVIOUS CONTEXT 5 @$e SET NEW CONTEXT PREVIOUS CONTEXT 6 @$f SET .",
        nullptr, inner);
    EXPECT_NE(checksmallhash(local, "e"), nullptr) << "the caller's scope was not left";
    EXPECT_NE(checksmallhash(local, "f"), nullptr) << "PREVIOUS left the new table";
    run("BASIC CONTEXT 7 @$g SET .", nullptr, inner);
    EXPECT_NE(checkhash(table, "g"), nullptr);
    EXPECT_EQ(inner->count, 1) << "the caller's record is counted as before";
    popsymtabs(popsymtabs(inner));
    EXPECT_EQ(err, "");
}

}  // namespace
