// What a dyadic scalar function gives for an empty operand.
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"

bool emptygivesother(space** top, bool hiddenright) {
    space* right = *top;
    space* left = right - 1;
    bool leftstays = (right->flags & ISEMPTY) || ((left->flags & ISEMPTY) && hiddenright);
    if (!leftstays && !(left->flags & ISEMPTY)) return false;
    dereferencepoint(leftstays ? right : left);
    if (!leftstays) *left = *right;
    *right = space{};
    *top = left;
    return true;
}
