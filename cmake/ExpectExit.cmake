# Runs COMMAND (a ;-list) and checks its exit code and output, for command-line tests:
#   cmake -DCOMMAND="prog;--bad" -DEXIT_CODE=2 -DOUTPUT_REGEX="expects" -P ExpectExit.cmake
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL "${EXIT_CODE}")
  message(FATAL_ERROR "exit code ${code}, expected ${EXIT_CODE}\n${out}${err}")
endif()
if(DEFINED OUTPUT_REGEX AND NOT "${out}${err}" MATCHES "${OUTPUT_REGEX}")
  message(FATAL_ERROR "output does not match '${OUTPUT_REGEX}':\n${out}${err}")
endif()
