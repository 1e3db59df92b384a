# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads), so
# that std::thread works; the programs are linked statically, so no runtime DLL
# ships beside them. ctest runs the test programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ILVEA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ILVEA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ILVEA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ILVEA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ILVEA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
