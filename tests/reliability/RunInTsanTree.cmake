# cmake -DSOURCE=<repo> -DBUILD=<dir> -DTARGET=<test target> -P RunInTsanTree.cmake
# Configures a ThreadSanitizer tree (the tsan preset) in BUILD once, builds
# TARGET in it, and runs it; any race report fails the run.
if(NOT EXISTS ${BUILD}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset tsan -S ${SOURCE} -B ${BUILD}
    OUTPUT_QUIET RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "tsan: configure failed")
  endif()
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGET} -j ${cores}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "tsan: build of ${TARGET} failed:\n${out}")
endif()
set(ENV{TSAN_OPTIONS} "halt_on_error=1:second_deadlock_stack=1")
execute_process(COMMAND ${BUILD}/bin/${TARGET} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "tsan: ${TARGET} failed (${rc})")
endif()
