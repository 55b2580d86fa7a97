// The job record, the worker records, slicing and the deferred join.
#include "tavrin/coprocessor.h"

coprocessor_record to_coprocessors;
static coprocessor_record single_slot[1];
coprocessor_record* from_coprocessor = single_slot;
