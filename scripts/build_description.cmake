# Writes the unit that holds the build description shown by -v:
#   cmake -DOUTPUT=file -DPLATFORM=text -DCOMPILE_COMMAND=text -P build_description.cmake
string(TIMESTAMP BUILD_TIME "%Y-%m-%d %H:%M:%S")
foreach(text PLATFORM COMPILE_COMMAND)
  string(REPLACE "\\" "\\\\" ${text} "${${text}}")
  string(REPLACE "\"" "\\\"" ${text} "${${text}}")
endforeach()
file(WRITE ${OUTPUT} "// Written by the build; see scripts/build_description.cmake.
#include \"build_description.h\"

const char build_platform[] = \"${PLATFORM}\";
const char build_time[] = \"${BUILD_TIME}\";
const char build_compile_command[] = \"${COMPILE_COMMAND}\";
")
