# Runs brimble headless the way the README shows and checks what it leaves behind.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${BRIMBLE} --headless --seconds 1 --screenshot ${OUT}/first.png
                        --data-dir ${OUT}/data --seed 7
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/first.png OR NOT EXISTS ${OUT}/data/scores.json)
  message(FATAL_ERROR "headless run failed (${rc}) or left no screenshot / profile")
endif()
file(WRITE ${OUT}/session.txt "wait 400\nkey escape down\nkey escape up\nscreenshot ${OUT}/scripted.png\n")
execute_process(COMMAND ${BRIMBLE} --headless --script ${OUT}/session.txt --data-dir ${OUT}/data
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/scripted.png)
  message(FATAL_ERROR "scripted run failed (${rc})")
endif()
file(WRITE ${OUT}/bad.txt "wait 10\nfly away\n")
execute_process(COMMAND ${BRIMBLE} --headless --script ${OUT}/bad.txt --data-dir ${OUT}/data
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "line 2")
  message(FATAL_ERROR "a bad script must fail with status 2 naming its line: ${rc} ${err}")
endif()
# The computer driver drives a developer-started race to its end: the result screen then
# counts the finish into the profile.
file(WRITE ${OUT}/drive.txt "drive\nwait 1000\n")
execute_process(COMMAND ${BRIMBLE} --headless --race 1,3 --script ${OUT}/drive.txt
                        --data-dir ${OUT}/race --seed 7
                RESULT_VARIABLE rc)
file(READ ${OUT}/race/scores.json profile)
if(NOT rc EQUAL 0 OR NOT profile MATCHES "\"Stats[1-4]\": *1(\\.0)?,")
  message(FATAL_ERROR "a driven race did not reach the result screen (${rc}): ${profile}")
endif()
file(WRITE ${OUT}/baddrive.txt "drive soon\n")
execute_process(COMMAND ${BRIMBLE} --headless --script ${OUT}/baddrive.txt --data-dir ${OUT}/data
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "drive \\[SECONDS\\]")
  message(FATAL_ERROR "drive with a bad argument must fail with status 2: ${rc} ${err}")
endif()
execute_process(COMMAND ${BRIMBLE} --headless --seconds -5 --data-dir ${OUT}/data
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(LENGTH "${err}" errLength)
if(NOT rc EQUAL 2 OR NOT err MATCHES "from 0 to 3600" OR errLength GREATER 200)
  message(FATAL_ERROR "--seconds -5 must fail with status 2 and a short message: ${rc} ${err}")
endif()
