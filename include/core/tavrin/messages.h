// The numbered message table.
#pragma once

// The text of a message number; every code without a text of its own gives
// the farewell.
const char* errors(int code);
