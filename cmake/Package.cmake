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
# The run-time side of what scripts/install-deps installs for building.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6, libqt6gui6, libqt6core6, qt6-qpa-plugins, libsqlite3-0, libcurl4, libssl3, libcups2, libfmt9, libinih1, libcpp-httplib0.11, libzint2.11")
# The default printer (TSPRN) and `lpoptions -d` come with the printing service.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-daemon, cups-client, fonts-dejavu-core")
include(CPack)

# Runs the packaged check when a package has been built (skipped otherwise); it builds nothing.
if(PCR1_BUILD_TESTS)
  add_test(NAME package_check COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-package.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
