# Settings for running the tests of an ASan/UBSan build. ctest includes the
# generated script before it lists or runs any test, so its environment, which
# every test and gtest's listing of the tests inherit, carries the options.
set(ORVINTA_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
set(sanitizer_environment_script ${CMAKE_CURRENT_BINARY_DIR}/sanitizer_environment.cmake)
file(WRITE ${sanitizer_environment_script}
  "set(ENV{ASAN_OPTIONS} \"detect_leaks=1\")\n"
  "set(ENV{LSAN_OPTIONS} \"suppressions=${ORVINTA_LSAN_SUPPRESSIONS}:print_suppressions=0\")\n"
  "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${sanitizer_environment_script})

# A plain python3 is not instrumented: ASan's runtime has to come first in a
# child interpreter that loads our instrumented modules.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                OUTPUT_VARIABLE libasan OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REAL_PATH "${libasan}" libasan)
if(NOT EXISTS "${libasan}")
  message(FATAL_ERROR "ASan runtime not found (${CMAKE_CXX_COMPILER} -print-file-name=libasan.so)")
endif()
set(ORVINTA_CHILD_PYTHON_ENV LD_PRELOAD=${libasan})
