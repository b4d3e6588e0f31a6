# The Windows package, beside what install.cmake puts in bin/, lib/ and
# include/: the licence, a README for Windows users, the documents a host
# author needs (no source tree at hand), the C host examples; and the
# `package` target (cpack), a ZIP of the same tree in one folder named after
# the version, its binaries stripped. Every module is linked -static, so the
# package needs no DLL of the compiler's run-time; the package test checks
# that each one imports only the system's and ours.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/README-windows.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-guide.md ${PROJECT_SOURCE_DIR}/docs/statuses.md
              ${PROJECT_SOURCE_DIR}/docs/line-format.md ${PROJECT_SOURCE_DIR}/docs/rtqls.md
        DESTINATION docs)
install(FILES ${PROJECT_SOURCE_DIR}/examples/windows-host/host.c
              ${PROJECT_SOURCE_DIR}/examples/windows-host/first-host.c
        DESTINATION examples/windows-host)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME rtqrfnat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
