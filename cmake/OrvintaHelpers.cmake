# Warnings for the project's own targets. What ships to the host (SHIPPED)
# builds with warnings as errors when ORVINTA_WERROR is on, as in CI.
# MSVC and clang-cl (MSVC is set for both) take their own flags: there -Wall
# means /Wall, which floods, and -Werror is ignored. /utf-8 reads the sources
# (and writes their literals, a "·" among them) as UTF-8 whatever the code page.
option(ORVINTA_WERROR "Treat warnings in the shipped targets as errors" OFF)
function(orvinta_warnings target)
  cmake_parse_arguments(ARG "SHIPPED" "" "" ${ARGN})
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
    set(as_errors /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    set(as_errors -Werror)
  endif()
  if(ARG_SHIPPED AND ORVINTA_WERROR)
    target_compile_options(${target} PRIVATE ${as_errors})
  endif()
endfunction()

# A library's headers as its public header set: globbed from DIR (default the
# current folder), so that a header added there joins at the next configure.
# With CMAKE_VERIFY_INTERFACE_HEADER_SETS (on in every tree) the build then
# compiles each header alone with what the library gives its users (target
# all_verify_interface_header_sets; not part of the default build).
#   orvinta_header_set(target [DIR dir] [BASE_DIR dir])
function(orvinta_header_set target)
  cmake_parse_arguments(ARG "" "DIR;BASE_DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_BASE_DIR)
    set(ARG_BASE_DIR ${ARG_DIR})
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${ARG_BASE_DIR} FILES ${headers})
endfunction()

# A module of the plug-in folder. The generator expression keeps multi-config
# generators from putting it in a folder per configuration: the panel reads
# its layout file from beside the module.
function(orvinta_plugin_module target)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY $<1:${ORVINTA_PLUGIN_DIR}>)
endfunction()

# A command whose logic lives in a library of its own, which tests and
# benchmarks link in-process; the command is its main file alone, in bin/:
#   orvinta_add_program(command LIBRARY library SOURCES ... MAIN main.cpp
#                       INCLUDE dir [AUTOMOC] [PUBLIC libs...] [PRIVATE libs...])
function(orvinta_add_program name)
  cmake_parse_arguments(ARG "AUTOMOC" "LIBRARY;MAIN;INCLUDE" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${ARG_LIBRARY} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_LIBRARY} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${ARG_LIBRARY} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ARG_AUTOMOC)
    set_target_properties(${ARG_LIBRARY} PROPERTIES AUTOMOC ON)
  endif()
  orvinta_warnings(${ARG_LIBRARY})
  # Its headers are those of its folder, or of the folder below it it includes from.
  cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${ARG_INCLUDE}" NORMALIZE include_below)
  if(include_below)
    orvinta_header_set(${ARG_LIBRARY} DIR ${ARG_INCLUDE})
  else()
    orvinta_header_set(${ARG_LIBRARY} BASE_DIR ${ARG_INCLUDE})
  endif()
  add_executable(${name} ${ARG_MAIN})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARY})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  orvinta_warnings(${name})
endfunction()

# A Google Benchmark binary (bench/ finds the package), with the frames the
# core tests use:
#   orvinta_add_bench(name [OWN_MAIN] SOURCES ... LIBS ...)
function(orvinta_add_bench name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
  if(ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  endif()
  orvinta_warnings(${name})
endfunction()

# One GoogleTest binary in one line:
#   orvinta_add_test(name [CHILD_PYTHON] [EACH_TEST_ALONE] SOURCES ... LIBS ...)
# Tests run Qt offscreen and find the built plug-in and stand-in through the
# environment that ctest gives them. CHILD_PYTHON marks a test that starts a
# plain python3 of its own, which then needs ORVINTA_CHILD_PYTHON_ENV_MODIFICATION.
# EACH_TEST_ALONE runs every test of the binary in a process of its own.
function(orvinta_add_test name)
  cmake_parse_arguments(ARG "CHILD_PYTHON;EACH_TEST_ALONE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  orvinta_warnings(${name})
  set(environment
      QT_QPA_PLATFORM=offscreen ORVINTA_PLUGIN_DIR=${ORVINTA_PLUGIN_DIR}
      ORVINTA_STANDIN_PYTHON_DIR=${ORVINTA_STANDIN_PYTHON_DIR}
      ORVINTA_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      # Never the user's own settings, whatever a test forgets.
      XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-settings)
  if(ARG_EACH_TEST_ALONE)
    set(child_python)
    if(ARG_CHILD_PYTHON AND ORVINTA_CHILD_PYTHON_ENV_MODIFICATION)
      set(child_python ENVIRONMENT_MODIFICATION "${ORVINTA_CHILD_PYTHON_ENV_MODIFICATION}")
    endif()
    orvinta_test_environment_script(${name} "${environment}")
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300 ${child_python})
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
  if(ARG_CHILD_PYTHON)
    orvinta_child_python_test(${name})
  endif()
endfunction()

# A test that starts a plain python3: in an instrumented build the child gets
# the sanitizer runtime (tests/sanitizers/sanitizers.cmake).
function(orvinta_child_python_test name)
  if(ORVINTA_CHILD_PYTHON_ENV_MODIFICATION)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT_MODIFICATION "${ORVINTA_CHILD_PYTHON_ENV_MODIFICATION}")
  endif()
endfunction()

# gtest's discovery passes a property's value on only up to its first ';', so
# the environment of discovered tests comes from a script that ctest runs
# before it lists or runs the tests of this folder.
function(orvinta_test_environment_script name environment)
  set(lines "")
  foreach(entry ${environment})
    string(REGEX REPLACE "^([^=]*)=(.*)$" "set(ENV{\\1} [==[\\2]==])\n" line "${entry}")
    string(APPEND lines "${line}")
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${script} "${lines}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
