# The workstation's Debian package (`make package`): the module, the host program, the plant and
# stand-in tools, the guides and a desktop entry that opens the station full-screen from the
# connection file plant IT puts in /etc/pcr1/connection.

include(GNUInstallDirs)

# pcr1-host finds the module at ../lib/libpcr1.so beside itself, so the module stays in lib/
# and not in the multiarch folder.
install(TARGETS pcr1 LIBRARY DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/src/host/pcr1.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pcr1)
foreach(tool pcr1-host pcr1-plantdb ecotrace-standin pcr1-label)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# Whatever guides exist when the package is made, with the pictures they show.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md"
                                                                                   PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pcr1-station.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pcr1)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Traceability control point workstation of a cattle slaughter line")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "pcr1 maintainers <pcr1@localhost>")
# The libraries the programs and the module load come from the packager's scan of the binaries
# (dpkg-shlibdeps), so a library linked in later is never missing from Depends. The module's own
# folder is searched for libraries of the package itself. Only what no binary links stays named
# here: Qt's platform plugins, which Qt loads when the window opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The default printer (TSPRN) and `lpoptions -d` come with the printing service.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-daemon, cups-client, fonts-dejavu-core")
include(CPack)

# Runs the packaged check when a package has been built (skipped otherwise); it builds nothing.
if(PCR1_BUILD_TESTS)
  add_test(NAME package_check COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-package.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  # Every library the packaged programs load belongs to a package the package depends on.
  add_test(NAME package_depends COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-package-depends.sh
                                        ${PROJECT_BINARY_DIR})
  set_tests_properties(package_depends PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
