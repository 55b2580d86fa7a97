// The build description shown by -v, held by a unit the build writes.
#pragma once

extern const char build_platform[];
extern const char build_time[];
extern const char build_compile_command[];
