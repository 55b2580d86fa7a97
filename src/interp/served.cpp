// The instructions that the interpreter answers for other subsystems, and
// the codes it refuses.
#include "tavrin/handlers.h"

flow position_instruction(activation&, space* cell) { return errorexit(994, cell); }
