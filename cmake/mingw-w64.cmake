# Cross build for 64-bit Windows with mingw-w64 (Debian's x86_64-w64-mingw32
# tool chain, posix thread model: the standard library's threads, which the
# converter's report thread uses, come with winpthread).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# Every image is linked with the compiler's own run time (libgcc, libstdc++
# and winpthread) inside it, so the DLLs and
# h33host.exe need nothing from the build machine: the plug-ins import only
# the host's two DLLs, the C run time and system DLLs (docs/windows.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(H33_MINGW_TRIPLET x86_64-w64-mingw32 CACHE STRING "mingw-w64 target triplet")
set(_t ${H33_MINGW_TRIPLET})

find_program(CMAKE_C_COMPILER   NAMES ${_t}-gcc-posix ${_t}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_t}-g++-posix ${_t}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER  NAMES ${_t}-windres)
find_program(CMAKE_AR           NAMES ${_t}-gcc-ar-posix ${_t}-gcc-ar ${_t}-ar)
find_program(CMAKE_RANLIB       NAMES ${_t}-gcc-ranlib-posix ${_t}-gcc-ranlib ${_t}-ranlib)
find_program(CMAKE_OBJDUMP      NAMES ${_t}-objdump)
find_program(CMAKE_STRIP        NAMES ${_t}-strip)

# Libraries and headers come from the target's root only; programs (the
# build's own tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_t} /usr/lib/gcc/${_t})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows has no Tcl here: the MOM store is the plain map.
set(H33_WITH_TCL OFF CACHE BOOL "MOM store on an embedded Tcl 8.6 interpreter" FORCE)

# Compiler run time inside every image; what it brings in is never exported
# from a DLL (a DLL exports what its code marks __declspec(dllexport)).
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--exclude-libs,ALL")

