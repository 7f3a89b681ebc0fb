# What `cmake --install` puts under the prefix: the layout of the build tree (bin/, lib/,
# share/kestrum, etc/Kestrum/registry.ini), which the program finds relative to itself, plus
# the desktop entry, the icon and the AppStream metadata where desktops look for them. The
# library folder is "lib" on every system: the programs find it as $ORIGIN/../lib.
set(desktop_id org.kestrum.Kestrum)

foreach(program kestrum kestrum-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
install(TARGETS kapi KestrumXML Stanzer LIBRARY DESTINATION lib)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION share/kestrum PATTERN CMakeLists.txt EXCLUDE)
install(FILES ${KESTRUM_INSTALL_MACHINE_HIVE} DESTINATION etc/Kestrum)

install(FILES ${PROJECT_SOURCE_DIR}/tools/desktop/${desktop_id}.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/tools/desktop/${desktop_id}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/Branding/aboutlogo.png DESTINATION share/icons/hicolor/96x96/apps
        RENAME ${desktop_id}.png)
