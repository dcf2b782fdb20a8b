# cpp-httplib, the demo service's HTTP library: the target `yv_httplib` for the service, its
# tests and its fuzz harness.
#
# The package installs the library's split form: declarations in httplib.h, the code in the
# shared library, built without the sanitizers, so they cannot see into it (ThreadSanitizer
# then misses what orders the library's own threads and reports races that are not there).
# -DYV_HTTPLIB_HEADER_ONLY_DIR=<folder> names a folder holding the header-only form of the same
# version (scripts/httplib-header fetches it; scripts/sanitize passes it): every user then
# compiles the library itself, with the package's settings and the project's sanitizers, and
# nothing links the shared library, so the two forms are never mixed.
set(YV_HTTPLIB_HEADER_ONLY_DIR "" CACHE PATH "Folder with cpp-httplib's header-only httplib.h (the sanitizer builds)")

add_library(yv_httplib INTERFACE)
if(YV_HTTPLIB_HEADER_ONLY_DIR)
  pkg_check_modules(YV_HTTPLIB_PC REQUIRED cpp-httplib)
  file(STRINGS ${YV_HTTPLIB_HEADER_ONLY_DIR}/httplib.h yv_httplib_version REGEX "^#define CPPHTTPLIB_VERSION ")
  if(NOT yv_httplib_version MATCHES "\"${YV_HTTPLIB_PC_VERSION}\"")
    message(FATAL_ERROR "${YV_HTTPLIB_HEADER_ONLY_DIR}/httplib.h is not cpp-httplib ${YV_HTTPLIB_PC_VERSION}, "
                        "the installed one: scripts/httplib-header fetches the right one")
  endif()
  # What the package's library was built with: its pkg-config flags (OpenSSL, zlib and Brotli
  # support) and its packaging's own definition (poll() instead of select()); the libraries it
  # needs are its pkg-config's private requirements.
  pkg_check_modules(YV_HTTPLIB_DEPS REQUIRED IMPORTED_TARGET openssl zlib libbrotlicommon libbrotlidec libbrotlienc)
  target_include_directories(yv_httplib BEFORE INTERFACE ${YV_HTTPLIB_HEADER_ONLY_DIR})
  target_compile_options(yv_httplib INTERFACE ${YV_HTTPLIB_PC_CFLAGS_OTHER})
  target_compile_definitions(yv_httplib INTERFACE CPPHTTPLIB_USE_POLL)
  target_link_libraries(yv_httplib INTERFACE PkgConfig::YV_HTTPLIB_DEPS Threads::Threads)
else()
  pkg_check_modules(YV_HTTPLIB_PC REQUIRED IMPORTED_TARGET cpp-httplib)
  target_link_libraries(yv_httplib INTERFACE PkgConfig::YV_HTTPLIB_PC)
endif()
