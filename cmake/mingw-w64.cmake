# Cross-builds the catalogue library and udtool for 64-bit Windows with
# Debian's mingw-w64 compilers; the tests run under wine.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORBELO_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: the tests start threads and take mutexes.
set(CMAKE_C_COMPILER ${ORBELO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBELO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBELO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORBELO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# windows.h without its min and max macros, which std::min and std::max
# would otherwise run into. GCC 12 for mingw warns of overlapping copies
# inside its own std::string code where none can happen (GCC bug 105329);
# the Linux build keeps that warning.
set(CMAKE_CXX_FLAGS_INIT "-DNOMINMAX -Wno-restrict")

# The compiler's own run-time libraries are linked in, so that udtool.exe
# runs on its own, without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ORBELO_WINE NAMES wine wine64)
if(ORBELO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBELO_WINE})
endif()
