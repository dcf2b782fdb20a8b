# The Debian package (`scripts/package`, or `cpack -G DEB` in a build): what `cmake --install`
# puts under a prefix (cmake/YVInstall.cmake), installed under /usr.
#
# Its dependencies are of two kinds. The libraries the programs link are found by dpkg-shlibdeps
# from the installed executables. The libraries the platform layer loads on first use with dlopen
# (a window, the network, sounds, the keyring, speech; ARCHITECTURE.md, "Libraries the first frame
# does not need") and the fonts it draws with are invisible to dpkg-shlibdeps, so they are named
# here; scripts/check-package compares the package's list against this one.
set(YV_PACKAGE_LOADED_DEPENDS
    "libsdl2-2.0-0 (>= 2.26)"   # the window, the sounds (platform/uikit/UISDLLibrary.h)
    "libx11-6"                  # the window's modifier state and error handler
    "libcurl4 (>= 7.88)"        # the HTTP client (platform/net/NetLibraries.h)
    "libpsl5"                   # the cookie store's public suffixes
    "librsvg2-2"                # pictures drawn from SVG at run time
    "libsecret-1-0"             # the keychain on the desktop's keyring
    "libmpg123-0"               # the page and alert sounds
    "libspeex1"                 # the speech recognizer's audio
    "fonts-wqy-microhei"        # the Chinese text
    "fonts-dejavu-core")        # Latin text and digits
list(JOIN YV_PACKAGE_LOADED_DEPENDS ", " YV_PACKAGE_LOADED_DEPENDS_TEXT)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yovena)
set(CPACK_PACKAGE_VERSION 3.6.0)  # the bundle's short version (platform/foundation/Bundle.h)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "community question-and-answer application with an answer robot")
set(CPACK_PACKAGE_DESCRIPTION
    "Ask a question by typing or speaking and the service's answer robot replies at once with\n\
answer cards; ask the community with pictures, voice and a place; answer, comment and vote;\n\
play word and poem games. Includes a local demo service to try it without an account.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Yovena for Linux developers <yovena@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The demo service's module and the page helper sit in lib/yovena/ and are found by the programs
# themselves, not through the linker's paths.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/lib/yovena)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${YV_PACKAGE_LOADED_DEPENDS_TEXT}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, xdg-utils")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
