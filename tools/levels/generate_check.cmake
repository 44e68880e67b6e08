# Generates three hard 8 × 12 levels from seed 42 with tessellon-levels, validates them with the
# same tool, and compares the files' digest with the one the generator's unit test pins.
#   cmake -DTOOL=<tessellon-levels> -DOUT=<scratch dir> -DDIGEST=<md5> -P generate_check.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${TOOL}" generate --size 8x12 --difficulty hard --seed 42 --count 3
                        --out "${OUT}" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "generate failed (${code}):\n${out}${err}")
endif()
execute_process(COMMAND "${TOOL}" validate "${OUT}" RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "a generated level does not validate:\n${out}${err}")
endif()
set(all "")
foreach(n 1 2 3)
  file(READ "${OUT}/Level${n}.json" text)
  string(APPEND all "${text}")
endforeach()
string(MD5 digest "${all}")
if(NOT digest STREQUAL DIGEST)
  message(FATAL_ERROR "the files' digest is ${digest}, expected ${DIGEST}")
endif()
