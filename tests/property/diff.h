// The differential run: the generated programs on the work tree's build
// and on a build of another revision, every difference bucketed by the
// first word that differs and the kind of change, with the shortest
// program of each bucket.
#pragma once

#include <string>

#include "property.h"

namespace prop {

int differences(const context& c, const std::string& base, size_t programs);

}  // namespace prop
