# Turns data/korean-lunar-months.txt (one lunar year a line: the year, then the
# codes of months 1 to 12) into a C++ source with the month table.
# Usage: cmake -DIN=<txt> -DOUT=<cpp> -P GenerateLunarTable.cmake
# Fails the build when the file does not hold exactly the years 1841..2043 in order.

file(STRINGS "${IN}" lines)
set(expected 1841)
set(rows "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields n)
  if(NOT n EQUAL 13 OR NOT line MATCHES "^[0-9]+([ \t]+[1-6])+$")
    message(FATAL_ERROR "${IN}: malformed line: ${line}")
  endif()
  list(POP_FRONT fields year)
  if(NOT year EQUAL expected)
    message(FATAL_ERROR "${IN}: expected year ${expected}, found ${year}")
  endif()
  list(JOIN fields ", " codes)
  string(APPEND rows "    {${codes}}, // ${year}\n")
  math(EXPR expected "${expected} + 1")
endforeach()
if(NOT expected EQUAL 2044)
  message(FATAL_ERROR "${IN}: the table ends before 2043 (next year expected: ${expected})")
endif()

set(content "// Generated from korean-lunar-months.txt by GenerateLunarTable.cmake; do not edit.
#include \"toolkit/dates/LunarMonthTable.h\"

const unsigned char kLunarMonthCodes[kLunarTableYears][12] = {
${rows}};
")
# Rewrite only on change so that a rebuild does not recompile for nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${content}")
