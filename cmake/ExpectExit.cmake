# Runs COMMAND (a ;-list) and checks its exit code and output, for command-line tests:
#   cmake -DCOMMAND="prog;--bad" -DEXIT_CODE=2 -DOUTPUT_REGEX="expects" -P ExpectExit.cmake
# EXPECT_FILES (a ;-list) names files the command must write: they are removed before the run
# and must exist and be non-empty after it.
foreach(file IN LISTS EXPECT_FILES)
  file(REMOVE "${file}")
endforeach()
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL "${EXIT_CODE}")
  message(FATAL_ERROR "exit code ${code}, expected ${EXIT_CODE}\n${out}${err}")
endif()
if(DEFINED OUTPUT_REGEX AND NOT "${out}${err}" MATCHES "${OUTPUT_REGEX}")
  message(FATAL_ERROR "output does not match '${OUTPUT_REGEX}':\n${out}${err}")
endif()
foreach(file IN LISTS EXPECT_FILES)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "the command did not write ${file}\n${out}${err}")
  endif()
  file(SIZE "${file}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${file} is empty\n${out}${err}")
  endif()
endforeach()
