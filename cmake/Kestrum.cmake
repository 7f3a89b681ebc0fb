# Helpers shared by the folders.

find_package(GTest REQUIRED)

# kestrum_component(TARGET PROGID NAME DESCRIPTION)
# Registers a component library in the build tree's machine hive, so the host finds it the
# way an installation would.
set_property(GLOBAL PROPERTY KESTRUM_COMPONENTS "")
function(kestrum_component target progid name description)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KESTRUM_COMPONENTS "${progid}|${name}|${description}|${target}")
endfunction()

# Quotes a value the way QSettings writes strings in INI files, so that commas and other
# special characters are read back as one string.
function(_kestrum_ini_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# kestrum_write_machine_hive()
# Writes the machine hive of the build tree (KESTRUM_MACHINE_HIVE) with one entry per
# component library under "Software\Kestrum\Components", in the layout QSettings writes
# (section [Software], backslash-separated subkeys), and the hive an installation gets
# (KESTRUM_INSTALL_MACHINE_HIVE), which names each library relative to the hive's folder
# (<prefix>/etc/Kestrum -> <prefix>/lib), so the installed tree can be moved. Name and
# description must not hold "|".
function(kestrum_write_machine_hive)
  _kestrum_write_hive(${KESTRUM_MACHINE_HIVE} "this build tree" "$<TARGET_FILE:@>")
  _kestrum_write_hive(${KESTRUM_INSTALL_MACHINE_HIVE} "an installation" "../../lib/$<TARGET_FILE_NAME:@>")
endfunction()

# Library is a generator expression with "@" standing for the component's target.
function(_kestrum_write_hive file what library_pattern)
  get_property(components GLOBAL PROPERTY KESTRUM_COMPONENTS)
  set(content "; Written by the build: the component libraries of ${what}.\n[Software]\n")
  foreach(entry IN LISTS components)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 progid)
    list(GET fields 1 name)
    list(GET fields 2 description)
    list(GET fields 3 target)
    string(REPLACE "@" "${target}" library "${library_pattern}")
    _kestrum_ini_string(name "${name}")
    _kestrum_ini_string(description "${description}")
    _kestrum_ini_string(library "${library}")
    set(key "Kestrum\\Components\\${progid}\\")
    string(APPEND content "${key}Name=${name}\n" "${key}Description=${description}\n" "${key}Visible=1\n"
           "${key}Removable=0\n" "${key}Library=${library}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()

# kestrum_export_headers(TARGET FOLDER)
# Gives TARGET an include folder holding only FOLDER (a link to the current source folder), so
# "FOLDER/Name.h" compiles exactly where TARGET is linked and no other folder is reachable.
function(kestrum_export_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# kestrum_test(NAME SOURCES... [APP | CORE_APP] [LIBS ...] [LABELS ...])
# A GoogleTest executable whose cases are registered with CTest one by one. Every test runs
# with its own configuration and data folders and the build tree's machine hive. APP: the
# shared test main, which makes an offscreen QApplication before the first test; CORE_APP:
# the same with a QCoreApplication, for tests that need no GUI.
function(kestrum_test name)
  cmake_parse_arguments(T "APP;CORE_APP" "" "SOURCES;LIBS;LABELS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  if(T_APP)
    set(main kestrum_test_main)
  elseif(T_CORE_APP)
    set(main kestrum_test_core_main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} kestrum_test_support ${main} GTest::gtest GTest::gmock)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # gtest_discover_tests (CMake 3.25) splits list values given in PROPERTIES into separate
  # arguments, so labels and environment are set by a script that CTest includes after the
  # discovered tests, over the list of their names.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  set(labels unit ${T_LABELS})
  set(env "KESTRUM_MACHINE_HIVE=${KESTRUM_MACHINE_HIVE};KESTRUM_DATA_DIR=${KESTRUM_DATA_DIR};QT_QPA_PLATFORM=offscreen")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE ${script}
       "if(DEFINED ${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${env}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
include(GoogleTest)

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(kestrum_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
