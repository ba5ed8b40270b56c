# The Debian package: `cpack -G DEB` in a build folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr writes tapemill_<version>_<architecture>.deb.
# The desktop entry and the user unit name the launcher by the path of the
# configured prefix, so another prefix makes no package. Its postinst makes
# the group tapemill and gives the copy of the program only its members may
# run CAP_LEASE (the README says what each user gets).
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "No Debian package with the prefix ${CMAKE_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=/usr for one")
  return()
endif()

set(CPACK_PACKAGE_NAME tapemill)
set(CPACK_PACKAGE_VENDOR Tapemill)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tapemill developers <tapemill@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts new TV recordings into WMV files")
set(CPACK_PACKAGE_DESCRIPTION [[
Tapemill sits in the tray, watches the folder a TV recorder writes into
and re-encodes each new recording into a WMV file for a pocket device,
copying it onto a memory card when asked to. It also runs without
windows, as a systemd user service.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_NAME tapemill)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries dpkg-shlibdeps finds: setcap and addgroup for the
# postinst, and xdg-open, through which "Open the folder" and "Website" reach
# the desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package carries no debug information, whatever the build type.
set(CPACK_STRIP_FILES ON)

include(CPack)
