# Writes OUTPUT: a C++ source defining vellumo::shell::${NAME} as the text of
# INPUT. Run with cmake -P at build time, so editing INPUT rebuilds it.
file(READ ${INPUT} text)
set(content "// Generated from ${INPUT}; do not edit.\n#include <string_view>\n\nnamespace vellumo::shell {\nextern const std::string_view ${NAME};\nconst std::string_view ${NAME} = R\"vellumo_text(${text})vellumo_text\";\n}  // namespace vellumo::shell\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${content}")
  file(WRITE ${OUTPUT} "${content}")
endif()
