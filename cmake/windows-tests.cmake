# The tests of a Windows cross-build: GoogleTest is built from Debian's
# source package for the target, and the tests run under wine.

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# Under wine every process start costs a second or more: each test program
# runs once, as one test, instead of once for each of its test cases.
function(gtest_discover_tests target)
    add_test(NAME ${target} COMMAND ${target})
endfunction()

# Header-only JSON for the udtool tests, taken from the build machine alone:
# its folder holds nothing else that could shadow the target's headers.
find_path(ORBELO_NLOHMANN_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${ORBELO_NLOHMANN_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/hostinclude)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/hostinclude)

# wine shows the build machine's files under drive Z:, and the tests run in
# folders on drive C:, so the paths compiled into them name the drive.
set(ORBELO_TEST_HOST_DRIVE "Z:")
