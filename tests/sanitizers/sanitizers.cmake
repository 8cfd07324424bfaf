# Settings for running the tests of an ASan/UBSan build. ctest includes the
# generated script before it lists or runs any test, so its environment, which
# every test and gtest's listing of the tests inherit, carries the options.
# Python allocates with malloc, so LeakSanitizer sees the pointers its objects
# hold (its own small-object arenas are mapped memory that it does not scan).
# Dynamic TLS is not tracked: this runtime's record of it goes stale once a
# module is unloaded, and the leak check then crashes reading it.
set(ORVINTA_ASAN_OPTIONS "detect_leaks=1:intercept_tls_get_addr=0" CACHE STRING "ASAN_OPTIONS of the tests")
set(ORVINTA_LSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
    CACHE STRING "LSAN_OPTIONS of the tests")
set(ORVINTA_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1" CACHE STRING "UBSAN_OPTIONS of the tests")
set(sanitizer_environment_script ${CMAKE_CURRENT_BINARY_DIR}/sanitizer_environment.cmake)
file(CONFIGURE OUTPUT ${sanitizer_environment_script} CONTENT [[
set(ENV{ASAN_OPTIONS} "@ORVINTA_ASAN_OPTIONS@")
set(ENV{LSAN_OPTIONS} "@ORVINTA_LSAN_OPTIONS@")
set(ENV{UBSAN_OPTIONS} "@ORVINTA_UBSAN_OPTIONS@")
set(ENV{PYTHONMALLOC} "malloc")
]] @ONLY)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${sanitizer_environment_script})

# A plain python3 is not instrumented: ASan's runtime has to come first in a
# child interpreter that loads our instrumented modules, with the C++ runtime
# right behind it, so that ASan finds the C++ functions it intercepts
# (python3 itself does not load libstdc++). One ENVIRONMENT_MODIFICATION entry,
# as gtest's discovery passes a property's value on only up to its first ';'.
set(preload "")
foreach(runtime libasan.so libstdc++.so)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${path}" path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${runtime} not found (${CMAKE_CXX_COMPILER} -print-file-name=${runtime})")
  endif()
  string(APPEND preload " ${path}")
endforeach()
string(STRIP "${preload}" preload)
set(ORVINTA_CHILD_PYTHON_ENV_MODIFICATION "LD_PRELOAD=set:${preload}")
