# Sound schemes and the player thread: library kestrum_sounds.
find_package(Qt6 REQUIRED COMPONENTS Core)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTRUM_SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
pkg_check_modules(KESTRUM_PULSE_SIMPLE REQUIRED IMPORTED_TARGET GLOBAL libpulse-simple)

add_library(kestrum_sounds STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SoundScheme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundSchemeManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundPlayerThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundBackendPulse.cpp)
set_target_properties(kestrum_sounds PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Callers include "looks/SoundSchemeManager.h".
kestrum_export_headers(kestrum_sounds looks)
target_link_libraries(kestrum_sounds PUBLIC Qt6::Core PRIVATE PkgConfig::KESTRUM_SNDFILE PkgConfig::KESTRUM_PULSE_SIMPLE)
