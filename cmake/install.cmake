# What `make install` and the Debian package put on the system: the program,
# its desktop entry, AppStream metainfo, application icons and manual page.
# Paths are relative to the install prefix, so `cmake --install --prefix`
# and DESTDIR both work; the program carries its web files inside it and
# needs nothing else from here.
include(GNUInstallDirs)

set(app_id app.vellumo.Vellumo)
set(data_dir ${CMAKE_SOURCE_DIR}/data)

# Directories the install creates are world-readable whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS vellumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data_dir}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_dir}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The PNG sizes are rendered by scripts/render-artwork; the scalable icon is
# the symbol's own source.
install(DIRECTORY ${data_dir}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/web/assets/artwork/vellumo-symbol.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${app_id}.svg)

# Manual pages are installed compressed, as Debian's policy asks; gzip's -n
# keeps the build time out of the file.
find_program(GZIP gzip REQUIRED)
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/man/vellumo.1)
add_custom_command(
  OUTPUT ${man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${data_dir}/vellumo.1 ${man_page}
  COMMAND ${GZIP} -9 -n -f ${man_page}
  DEPENDS ${data_dir}/vellumo.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(manual_page ALL DEPENDS ${man_page}.gz)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
