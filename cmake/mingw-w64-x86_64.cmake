# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (posix threads,
# so std::thread and std::jthread work). SITEHARVEST_WINDOWS_SDK names the folder the
# Windows libraries were installed into by scripts/windows/build-sdk.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

if(NOT SITEHARVEST_WINDOWS_SDK AND DEFINED ENV{SITEHARVEST_WINDOWS_SDK})
    set(SITEHARVEST_WINDOWS_SDK $ENV{SITEHARVEST_WINDOWS_SDK})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SITEHARVEST_WINDOWS_SDK)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${SITEHARVEST_WINDOWS_SDK})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the Windows libraries.
if(SITEHARVEST_WINDOWS_SDK)
    set(ENV{PKG_CONFIG_LIBDIR} ${SITEHARVEST_WINDOWS_SDK}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Tests and test discovery run the Windows programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
