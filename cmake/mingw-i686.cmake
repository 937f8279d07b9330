set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLET i686-w64-mingw32)
# SSE2 for the float arithmetic, as on x86-64: every host that runs 32-bit
# plug-ins today has it, and the engine's vector code needs it.
# The 32-bit C run-time's malloc aligns to 8 bytes only, where the compiler
# would take 16 for granted: objects with SSE members then come from the
# aligned operator new.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -faligned-new=8")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
