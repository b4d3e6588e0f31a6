# The Windows package, beside what install.cmake puts in bin/, lib/ and
# include/: the README at its top and the C host example, and the `package`
# target (cpack) makes a ZIP of the same tree. Every module is
# linked -static, so the package needs no DLL of the compiler's run-time;
# the package test checks that each one imports only the system's and ours.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/windows-host/host.c DESTINATION examples/windows-host)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME rtqrfnat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
