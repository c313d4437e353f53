# The Debian package (cpack -G DEB, or make package): what cmake --install puts under /usr, stripped, its
# dependencies worked out from the libraries the program and its private libraries link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexel)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_CONTACT "Quorvane <packages@quorvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Real-time modular video synthesizer")
set(CPACK_PACKAGE_DESCRIPTION "Vexel is a modular video synthesizer for live visuals: oscillators, a mixer, effects\n and cameras wired on a rack, drawn every frame in real time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorvane.com/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries are the package's, not dependencies: dpkg-shlibdeps finds them beside the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# What the program loads by name, not by linking: Qt's window-system plugins, Mesa for OpenGL, the
# GStreamer plugins of the cameras.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libgl1-mesa-dri, gstreamer1.0-plugins-base, gstreamer1.0-pipewire")
include(CPack)
