# One layering case: PROBE, a file holding only `#include "HEADER"`, preprocessed with the
# include directories listed in INCLUDES (one a line). EXPECT is "found" (it must preprocess) or
# "missing" (it must fail, and for want of HEADER itself, not for some other reason).
foreach(var COMPILER INCLUDES HEADER EXPECT SRC PROBE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "probe.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS "${SRC}/${HEADER}")
  message(FATAL_ERROR "${HEADER} is not a header of the game: fix the case in tests/layers")
endif()

file(STRINGS "${INCLUDES}" dirs)
set(flags)
foreach(dir ${dirs})
  list(APPEND flags "-I${dir}")
endforeach()
file(WRITE "${PROBE}" "#include \"${HEADER}\"\n")
execute_process(COMMAND "${COMPILER}" -std=c++20 -E -o /dev/null ${flags} "${PROBE}"
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 50)

if(EXPECT STREQUAL "found")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${HEADER} must build from here and does not (${rc}):\n${err}")
  endif()
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${HEADER} is found from a layer below it: the include roots leak")
  endif()
  string(FIND "${err}" "${HEADER}" named)
  if(named EQUAL -1 OR NOT err MATCHES "No such file|file not found")
    message(FATAL_ERROR "the probe failed, but not for want of ${HEADER} (${rc}):\n${err}")
  endif()
endif()
