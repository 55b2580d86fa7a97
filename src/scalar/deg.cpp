// DEG: radians to degrees, and the one instantiation of the monadic frame
// for it that its worker half links to.
#include "angles.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct DegreesPerRadian {
    static constexpr double factor = 57.29577951308232;
};
struct DegRule : AngleRule<DEG, vec_deg, DegreesPerRadian, true> {};

MONADIC_FRAME_INSTANCES(DegRule);

void deg(space* top, space* instruction, space* quads, int copy) {
    monadic_main<DegRule>(top, instruction, quads, copy);
}
