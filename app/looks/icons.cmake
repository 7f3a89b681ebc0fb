# Icon sets, the image manager handed to plugins, and emoticon schemes.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)
find_package(libzip REQUIRED)

add_library(kestrum_icons STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IconSetXml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IconSetPackage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IconSetPattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IconSetImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IconSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IconSetManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Emoticon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmoticonSchemeList.cpp)
set_target_properties(kestrum_icons PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
kestrum_export_headers(kestrum_icons looks)
target_link_libraries(kestrum_icons PUBLIC kapi Qt6::Core Qt6::Gui PRIVATE libzip::zip)
# Lets code that is built with or without this library (the benchmarks) tell which.
target_compile_definitions(kestrum_icons INTERFACE KESTRUM_HAVE_ICONS=1)
