# Warnings for the project's own targets. What ships to the host (SHIPPED)
# builds with warnings as errors when ORVINTA_WERROR is on, as in CI.
option(ORVINTA_WERROR "Treat warnings in the shipped targets as errors" OFF)
function(orvinta_warnings target)
  cmake_parse_arguments(ARG "SHIPPED" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ARG_SHIPPED AND ORVINTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One GoogleTest binary in one line: orvinta_add_test(name SOURCES ... LIBS ...)
# Tests run Qt offscreen and find the built plug-in and stand-in through the
# environment that ctest gives them.
function(orvinta_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  orvinta_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVINTA_PLUGIN_DIR=${ORVINTA_PLUGIN_DIR};ORVINTA_STANDIN_PYTHON_DIR=${ORVINTA_STANDIN_PYTHON_DIR};ORVINTA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()
