// REDUCELASTAXIS: the reduction along the last axis, whose elements lie the
// result's element count apart.
#include "reduction.h"
#include "tavrin/reduction.h"

void reducelastaxis(space** top, space* instruction, space* quads) {
    reducealong(top, instruction, quads, foldaxis::last);
}
