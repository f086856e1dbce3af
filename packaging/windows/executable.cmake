# The display's executable on Windows: a windowed program (no console opens
# beside the full-screen display; tests stay console programs), with its
# version information and icon, installed the way the installer lays it out:
# the executable at the top with qt.conf; package.sh adds the Qt libraries,
# plugins, QML modules, fonts and the compiler's runtime around it.
set_target_properties(dalvi_display PROPERTIES WIN32_EXECUTABLE ON)
set(DALVI_ICON_FILE ${CMAKE_CURRENT_LIST_DIR}/dalvi_display.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dalvi_display.rc.in ${CMAKE_CURRENT_BINARY_DIR}/dalvi_display.rc @ONLY)
target_sources(dalvi_display PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/dalvi_display.rc)
install(TARGETS dalvi_display RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/qt.conf DESTINATION .)
