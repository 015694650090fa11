# What `make install` and the Debian package put on the system: the program,
# its desktop entry, AppStream metainfo, application icons, manual page,
# copyright file and changelog.
# Paths are relative to the install prefix, so `cmake --install --prefix`
# and DESTDIR both work; the program carries its web files inside it and
# needs nothing else from here.
include(GNUInstallDirs)

set(app_id app.vellumo.Vellumo)
set(data_dir ${CMAKE_SOURCE_DIR}/data)

# Who makes Vellumo, for the package and its documents.
set(VELLUMO_VENDOR "Larkspur Labs")
set(VELLUMO_MAINTAINER "${VELLUMO_VENDOR} <packages@vellumo.app>")
set(VELLUMO_HOMEPAGE "https://vellumo.app")

# Directories the install creates are world-readable whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS vellumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's signature goes too, as Debian's dh_strip takes it out.
install(CODE "execute_process(
  COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vellumo\"
  COMMAND_ERROR_IS_FATAL ANY)")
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

# The copyright file, machine-readable, from the same components and licence
# texts as the open-source dialog (which the web build gathers, so its stamp
# says when they changed), and the changelog, from the metainfo's releases.
find_program(NODE node REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${doc_dir}/copyright
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/scripts/licenses/copyright.mjs ${doc_dir}/copyright
          --name Vellumo --contact ${VELLUMO_MAINTAINER} --source ${VELLUMO_HOMEPAGE}
          --holder ${VELLUMO_VENDOR}
  DEPENDS ${VELLUMO_GENERATED_DIR}/web.stamp ${CMAKE_SOURCE_DIR}/scripts/licenses/copyright.mjs
  COMMENT "Writing the copyright file"
  VERBATIM)
add_custom_command(
  OUTPUT ${doc_dir}/changelog.gz
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/debian-changelog ${data_dir}/${app_id}.metainfo.xml
          ${PROJECT_VERSION} ${VELLUMO_MAINTAINER} ${doc_dir}/changelog
  COMMAND ${GZIP} -9 -n -f ${doc_dir}/changelog
  DEPENDS ${data_dir}/${app_id}.metainfo.xml ${CMAKE_SOURCE_DIR}/scripts/debian-changelog
  COMMENT "Writing the changelog"
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${doc_dir}/copyright ${doc_dir}/changelog.gz)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
