# Records a sample of drives into a scratch folder and compares them with the committed ones.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${PATHREC} --tracks 1 7 --slots 3 --karts 1 8 --out ${OUT}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pathrec failed (${rc})")
endif()
foreach(drive track1/slot3_kart1 track1/slot3_kart8 track7/slot3_kart1 track7/slot3_kart8)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${drive}.txt ${PATHS}/${drive}.txt
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${drive} differs from the committed drive: run `make paths`")
  endif()
endforeach()
