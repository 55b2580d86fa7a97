// RAD: degrees to radians, and the one instantiation of the monadic frame
// for it that its worker half links to.
#include "angles.h"
#include "tavrin/instructions.h"
#include "tavrin/scalar.h"

struct RadiansPerDegree {
    static constexpr double factor = 0.017453292519943295;
};
struct RadRule : AngleRule<RAD, vec_rad, RadiansPerDegree, false> {};

MONADIC_FRAME_INSTANCES(RadRule);

void rad(space* top, space* instruction, space* quads, int copy) {
    monadic_main<RadRule>(top, instruction, quads, copy);
}
