# `cpack -G DEB` in a build folder (scripts/package does it all) makes tenfold_VERSION_ARCH.deb
# from what `cmake --install` puts under /usr. Its library dependencies come from
# dpkg-shlibdeps; the font is found through fontconfig at run time, so it is named here.
set(TENFOLD_PACKAGE_CONTACT "Tenfold developers <dev@tenfold.game>" CACHE STRING
  "The package's maintainer, as Debian writes one: Name <address>")
set(CPACK_PACKAGE_NAME tenfold)
set(CPACK_PACKAGE_VENDOR "Tenfold developers")
set(CPACK_PACKAGE_CONTACT "${TENFOLD_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block-placing puzzle on a wooden board")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tenfold is a puzzle for one player on a 10 x 10 wooden board. Three pieces wait in the tray "
  "under the board: drag one onto empty cells, and every row and every column it completes is "
  "cleared. Stars on the pieces fill a chest that grants boosters. The game saves itself "
  "whenever it loses focus.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tenfold.game/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
