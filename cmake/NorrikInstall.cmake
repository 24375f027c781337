include(CMakePackageConfigHelpers)

install(TARGETS Norrik NorrikReco NorrikFramework EXPORT NorrikTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/norrik)
install(FILES ${NORRIK_HEADERS} ${NORRIK_RECO_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/norrik)
get_property(framework_include_dirs GLOBAL PROPERTY NORRIK_FRAMEWORK_INCLUDE_DIRS)
foreach(dir IN LISTS framework_include_dirs)
  install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/norrik FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT NorrikTargets NAMESPACE Norrik:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Norrik)

configure_package_config_file(cmake/NorrikConfig.cmake.in
  ${CMAKE_BINARY_DIR}/NorrikConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Norrik)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/NorrikConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/NorrikConfig.cmake ${CMAKE_BINARY_DIR}/NorrikConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Norrik)

# The pkg-config file finds its prefix from its own place, so the install can be moved.
file(RELATIVE_PATH NORRIK_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" NORRIK_PC_TO_PREFIX "${NORRIK_PC_TO_PREFIX}")
configure_file(cmake/norrik.pc.in ${CMAKE_BINARY_DIR}/norrik.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/norrik.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
