# The Debian package, built by `make deb` with CPack from the install rules.
# Its dependencies come from the libraries the program really links
# (dpkg-shlibdeps), so they follow the build machine's Debian release.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${VELLUMO_VENDOR})
set(CPACK_PACKAGE_CONTACT ${VELLUMO_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${VELLUMO_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn images and PDF documents into page-turning flipbooks")
set(CPACK_PACKAGE_DESCRIPTION [[
Vellumo turns PNG and JPEG images and PDF documents into an interactive
flipbook: one self-contained HTML file whose pages turn like paper. The
book opens in any current web browser straight from disk, works offline
and fetches nothing from the network.

Drop or pick files and folders, order the pages, choose the cover, set a
title and the book's options, preview the exact book and save it.]])
# Installed programs carry no debugging information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
