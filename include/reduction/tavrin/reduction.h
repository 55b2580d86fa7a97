// The reductions: the top value folded along its first or its last axis by
// the dyadic scalar function that the instruction's second code names.
#pragma once

#include "tavrin/space.h"

void reduce(space** top, space* instruction, space* quads);
void reducelastaxis(space** top, space* instruction, space* quads);
// A reduction by a word that has no fold (one written with a hidden
// constant): what every reduction leaves as it is stays, the rest is
// refused with 79.
void reducewithoutfold(space** top, space* instruction);
