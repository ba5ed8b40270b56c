# The Debian package: `cpack -G DEB` in a build folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr writes tapemill_<version>_<architecture>.deb.
# The desktop entry and the user unit name the launcher by the path of the
# configured prefix, so another prefix makes no package. Its postinst makes
# the group tapemill and gives the copy of the program only its members may
# run CAP_LEASE (the README says what each user gets).
set(TAPEMILL_MAINTAINER "Tapemill developers <tapemill@users.noreply.github.com>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>: the control file, the changelog and the copyright file name them")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "No Debian package with the prefix ${CMAKE_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=/usr for one")
  return()
endif()

set(CPACK_PACKAGE_NAME tapemill)
set(CPACK_PACKAGE_VENDOR Tapemill)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAPEMILL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts new TV recordings into WMV files")
set(CPACK_PACKAGE_DESCRIPTION [[
Tapemill sits in the tray, watches the folder a TV recorder writes into
and re-encodes each new recording into a WMV file for a pocket device,
copying it onto a memory card when asked to. It also runs without
windows, as a systemd user service.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_NAME tapemill)
# The first packaging of this version: the package's version is 1.01-1, and
# its changelog is the packaging's own (changelog.Debian.gz).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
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

# What Debian asks of every package: the copyright file and the changelog
# in its documentation folder, the changelog compressed the way dpkg does
# it, without a name or time stamp, so that two builds give the same bytes.
include(GNUInstallDirs)
set(TAPEMILL_PACKAGE_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(package_doc ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${package_doc}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${package_doc}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${package_doc}/changelog.Debian.gz
  COMMAND gzip -9nkf ${package_doc}/changelog.Debian
  DEPENDS ${package_doc}/changelog.Debian
  VERBATIM)
add_custom_target(tapemill_package_doc ALL DEPENDS ${package_doc}/changelog.Debian.gz)
install(FILES ${package_doc}/copyright ${package_doc}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tapemill)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tapemill)

include(CPack)
