# Runs trackgen on the committed layouts into a fresh folder and compares every track file
# byte for byte with the committed one.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TRACKGEN} --layouts ${TRACKS}/layouts --out ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "trackgen failed (${rc}):\n${out}${err}")
endif()
foreach(n RANGE 1 8)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          ${TRACKS}/track${n}.json ${OUT}/track${n}.json
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "data/tracks/track${n}.json is not what trackgen writes from its layout: "
                        "regenerate the track data and commit it")
  endif()
endforeach()
