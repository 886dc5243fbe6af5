# Runs one scenario: cmake -DHOST=... -DARGS=... -DSTATUS=n -DEXPECT=regexes -P RunScenario.cmake
# Passes when the host exits with STATUS and every regex in EXPECT matches the
# output after the previous one's match (so they also check the order).
execute_process(COMMAND ${HOST} ${ARGS}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(problems "")
if(NOT "${rc}" STREQUAL "${STATUS}")
  string(APPEND problems "exit status ${rc}, expected ${STATUS}\n")
endif()

set(rest "${out}")
foreach(pattern IN LISTS EXPECT)
  string(REGEX MATCH "${pattern}" found "${rest}")
  if(found STREQUAL "")
    string(APPEND problems "no output line matches, in order: ${pattern}\n")
    break()
  endif()
  string(FIND "${rest}" "${found}" at)
  string(LENGTH "${found}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}--- output ---\n${out}--- errors ---\n${err}")
endif()
