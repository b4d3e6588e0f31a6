# `cmake --install`: the handler, the host run-time and rtqls under the
# prefix, and the public headers in include/rtqrfnat. On Linux also the
# GnuCOBOL bridge and its rtqcobc, a CMake package (find_package(rtqrfnat)),
# pkg-config files (rtqrlib, rtqfh), the licence, README and changelog, and
# a Debian package of it all (cpack); on Windows the import libraries, the
# licence, a README, the host documents and examples and a ZIP of it all
# (install_win32.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(_rtq_targets rtqrfnat rtqrlib rtqls)
if(TARGET rtqfh)
  list(APPEND _rtq_targets rtqfh)
endif()
install(TARGETS ${_rtq_targets}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(_rtq_include ${CMAKE_INSTALL_INCLUDEDIR}/rtqrfnat)
install(FILES ${PROJECT_SOURCE_DIR}/host/rtq_records.h DESTINATION ${_rtq_include}/host)
install(FILES ${PROJECT_SOURCE_DIR}/rtqrlib/rtq_host.h DESTINATION ${_rtq_include}/rtqrlib)
if(TARGET rtqfh)
  install(FILES ${PROJECT_SOURCE_DIR}/bridge/rtqfh.h ${PROJECT_SOURCE_DIR}/bridge/rtqfh_cobc.h
          DESTINATION ${_rtq_include}/bridge)
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/install_win32.cmake)
  return()
endif()

# Installed programs and libraries find the libraries beside them.
set_target_properties(rtqls PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
set_target_properties(rtqrlib PROPERTIES INSTALL_RPATH "$ORIGIN")

set(RTQ_PACKAGE_HAS_BRIDGE OFF)
if(TARGET rtqfh)
  set(RTQ_PACKAGE_HAS_BRIDGE ON)
endif()
set(_rtq_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/rtqrfnat)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/rtqrfnatConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/rtqrfnatConfig.cmake
  INSTALL_DESTINATION ${_rtq_cmake_dir}
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/rtqrfnatConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/rtqrfnatConfig.cmake
  ${CMAKE_BINARY_DIR}/package/rtqrfnatConfigVersion.cmake DESTINATION ${_rtq_cmake_dir})

# The pkg-config files name the prefix, known only at install time (cmake
# --install --prefix, or cpack's): each is made then, straight into its
# place under DESTDIR, and counted in the install manifest like any other
# file (two installs of one build at once each make their own). The wrapper
# finds its prefix itself, from where it stands.
set(_rtq_made ${CMAKE_BINARY_DIR}/package/installed)
include(${CMAKE_CURRENT_LIST_DIR}/cobcflags.cmake)
foreach(_pc rtqrlib rtqfh)
  if(_pc STREQUAL "rtqfh" AND NOT TARGET rtqfh)
    continue()
  endif()
  # Everything but the prefix now; @prefix@ stays for install time.
  set(prefix "@prefix@")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${_pc}.pc.in ${CMAKE_BINARY_DIR}/package/${_pc}.pc.in @ONLY)
  unset(prefix)
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(_rtq_pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${_pc}.pc\")
    configure_file(\"${CMAKE_BINARY_DIR}/package/${_pc}.pc.in\" \"\${_rtq_pc}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_rtq_pc}\")
    message(STATUS \"Installing: \${_rtq_pc}\")")
endforeach()

if(TARGET rtqfh)
  rtq_write_rtqcobc(${_rtq_made}/rtqcobc "\${prefix}/${CMAKE_INSTALL_LIBDIR}" "\${prefix}/${_rtq_include}")
  install(PROGRAMS ${_rtq_made}/rtqcobc DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack` (or the `package` target): a Debian package of the same install,
# under /usr, its modules stripped. It depends on what its parts load or
# run: the C and C++ run-times, libcob for the bridge, and cobc (with the
# headers it compiles against) for rtqcobc.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rtqrfnat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "rtqrfnat maintainers <rtqrfnat@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "LINE SEQUENTIAL files for COBOL programs as CR LF lines, and a GnuCOBOL bridge")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
if(TARGET rtqfh)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcob4 (>= 3.1.2), gnucobol3 (>= 3.1.2)")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS pkg-config)
endif()
include(CPack)
