# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Runs the replay command RUN (its words separated by "|") once for each file
# in CORPUS, with the file as standard input; the first run that fails fails
# the test.
string(REPLACE "|" ";" command "${RUN}")
file(GLOB inputs "${CORPUS}/*")
list(LENGTH inputs count)
if(count EQUAL 0)
  message(FATAL_ERROR "no inputs in ${CORPUS}")
endif()
foreach(input ${inputs})
  execute_process(COMMAND ${command} INPUT_FILE ${input} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${input}: the replay ended with ${status}")
  endif()
endforeach()
message(STATUS "replayed ${count} inputs from ${CORPUS}")
