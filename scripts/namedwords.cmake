# Copies the scanner's rule file RULES to OUTPUT with its NAMED definition
# written from the instruction list LIST: every name of the list but those
# that a rule of the scanner spells as a whole alternative of its own and
# those of its NOWORD definition.
#   cmake -DLIST=instructions.def -DRULES=scanner.l -DOUTPUT=scanner.l -P namedwords.cmake
file(READ ${LIST} list)
string(REGEX MATCHALL "\nINSTRUCTION\\([A-Z0-9_]+," lines "${list}")
file(READ ${RULES} rules)

# A rule's pattern of quoted alternatives alone, with or without "/{T}".
set(quoted "\"[^\"\n]*\"")
string(REGEX MATCHALL "\n(${quoted}|\\((${quoted}\\|)*${quoted}\\))(/{T})?[ \t]" owned "${rules}")
string(REGEX MATCH "\nNOWORD[ \t]+[^\n]*" noword "${rules}")
string(REGEX MATCHALL "\"[A-Z0-9_]+\"" taken "${owned};${noword}")

set(named "")
foreach(line ${lines})
  string(REGEX REPLACE "\nINSTRUCTION\\(([A-Z0-9_]+)," "\\1" name "${line}")
  list(FIND taken "\"${name}\"" at)
  if(at EQUAL -1)
    string(APPEND named "|\"${name}\"")
  endif()
endforeach()
string(SUBSTRING "${named}" 1 -1 named)

string(FIND "${rules}" "\nNAMED " at)
if(at EQUAL -1)
  message(FATAL_ERROR "${RULES} has no NAMED definition")
endif()
string(REGEX REPLACE "\nNAMED [^\n]*" "\nNAMED    (${named})" rules "${rules}")
file(WRITE ${OUTPUT}.new "${rules}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
