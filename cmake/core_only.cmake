# The core and its tests alone, without Python, as the Windows cross check
# builds them (scripts/test-windows.sh): simdjson from its single-file source,
# fast_float from Debian's headers, GoogleTest from Debian's sources, and a Qt
# built for the target (QtCore and QtGui are enough: the body step smooths
# with QQuaternion).
set(ORVINTA_SIMDJSON_SOURCE_DIR "" CACHE PATH "Folder with simdjson.h and simdjson.cpp")
set(ORVINTA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${ORVINTA_SIMDJSON_SOURCE_DIR}/simdjson.cpp)
  message(FATAL_ERROR "ORVINTA_SIMDJSON_SOURCE_DIR (${ORVINTA_SIMDJSON_SOURCE_DIR}) has no simdjson.cpp")
endif()
find_package(Qt5 5.12 REQUIRED COMPONENTS Gui)

add_library(simdjson STATIC ${ORVINTA_SIMDJSON_SOURCE_DIR}/simdjson.cpp)
target_include_directories(simdjson SYSTEM PUBLIC ${ORVINTA_SIMDJSON_SOURCE_DIR})
add_library(simdjson::simdjson ALIAS simdjson)

# Header-only: Debian's headers, copied apart, so that the cross compiler
# gets them without the rest of /usr/include.
set(ORVINTA_FAST_FLOAT_HEADER_DIR /usr/include/fast_float CACHE PATH "Folder with fast_float.h")
if(NOT EXISTS ${ORVINTA_FAST_FLOAT_HEADER_DIR}/fast_float.h)
  message(FATAL_ERROR "ORVINTA_FAST_FLOAT_HEADER_DIR (${ORVINTA_FAST_FLOAT_HEADER_DIR}) has no fast_float.h")
endif()
file(COPY ${ORVINTA_FAST_FLOAT_HEADER_DIR}/ DESTINATION ${CMAKE_BINARY_DIR}/fast_float/include/fast_float)
add_library(FastFloat::fast_float INTERFACE IMPORTED)
set_target_properties(FastFloat::fast_float PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/fast_float/include)

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)  # Win32's own threads
add_subdirectory(${ORVINTA_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)  # older GoogleTests name their targets only so
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

include(cmake/OrvintaHelpers.cmake)
enable_testing()
add_subdirectory(core)
add_subdirectory(docs)
add_subdirectory(tests/core)
