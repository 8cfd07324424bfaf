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

# A module of the plug-in folder. The generator expression keeps multi-config
# generators from putting it in a folder per configuration: the panel reads
# its layout file from beside the module.
function(orvinta_plugin_module target)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY $<1:${ORVINTA_PLUGIN_DIR}>)
endfunction()

# One GoogleTest binary in one line:
#   orvinta_add_test(name [CHILD_PYTHON] SOURCES ... LIBS ...)
# Tests run Qt offscreen and find the built plug-in and stand-in through the
# environment that ctest gives them. CHILD_PYTHON marks a test that starts a
# plain python3 of its own, which then needs ORVINTA_CHILD_PYTHON_ENV_MODIFICATION.
function(orvinta_add_test name)
  cmake_parse_arguments(ARG "CHILD_PYTHON" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  orvinta_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(environment
      QT_QPA_PLATFORM=offscreen ORVINTA_PLUGIN_DIR=${ORVINTA_PLUGIN_DIR}
      ORVINTA_STANDIN_PYTHON_DIR=${ORVINTA_STANDIN_PYTHON_DIR}
      ORVINTA_SOURCE_DIR=${PROJECT_SOURCE_DIR})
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
