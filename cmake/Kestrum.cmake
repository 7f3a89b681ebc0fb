# Helpers shared by the folders.

find_package(GTest REQUIRED)

# kestrum_component(TARGET PROGID NAME DESCRIPTION)
# Registers a component library in the build tree's machine hive, so the host finds it the
# way an installation would.
set_property(GLOBAL PROPERTY KESTRUM_COMPONENTS "")
function(kestrum_component target progid name description)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KESTRUM_COMPONENTS "${progid}|${name}|${description}|$<TARGET_FILE:${target}>")
endfunction()

# kestrum_test(NAME SOURCES... [LIBS ...] [LABELS ...])
# A GoogleTest executable whose cases are registered with CTest one by one. Every test runs
# with its own configuration and data folders and the build tree's machine hive.
function(kestrum_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set(labels unit ${T_LABELS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}"
      ENVIRONMENT "KESTRUM_MACHINE_HIVE=${KESTRUM_MACHINE_HIVE};KESTRUM_DATA_DIR=${KESTRUM_DATA_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()
include(GoogleTest)
