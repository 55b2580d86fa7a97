// The COMPLEXED rule over every pair of element kinds: a value of more than
// one element whose elements hold two of the seven kinds ASCII to OCTONION;
// a subarray counts as a kind only where the value counts wrapped arrays
// (NESTEDKINDS); a value of one element never.
#include <gtest/gtest.h>

#include "tavrin/space.h"

namespace {

bool numbered(uint32_t kind) { return kind >= ASCII && kind <= OCTONION; }

TEST(Complexed, EveryPairOfKinds) {
    for (uint32_t a = SUBARRAY; a <= LASTKIND; a++)
        for (uint32_t b = SUBARRAY; b <= LASTKIND; b++) {
            element data[2]{};
            data[0].kind = a;
            data[1].kind = b;
            uint32_t flags = contentflags(data, 2);
            bool twokinds = numbered(a) && numbered(b) && a != b;
            bool wrapped = (a == SUBARRAY && numbered(b)) || (b == SUBARRAY && numbered(a));
            EXPECT_EQ((flags & COMPLEXED) != 0, twokinds) << "kinds " << a << " and " << b;
            EXPECT_EQ((complexedrule(flags, 2, NESTEDKINDS) & COMPLEXED) != 0, twokinds || wrapped)
                << "kinds " << a << " and " << b << ", a subarray counted";
            for (uint32_t kinds : {KINDBITS, NESTEDKINDS})
                EXPECT_EQ(complexedrule(flags & ~COMPLEXED, 1, kinds) & COMPLEXED, 0u) << "one element";
        }
}

}  // namespace
