# What `cmake --install` gives: the library, its headers, and the package that find_package(Kestrum) reads.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

block()
  # Includes are spelt from the repository's root, so the headers keep their folders under one of our own.
  set(headers ${CMAKE_INSTALL_INCLUDEDIR}/kestrum)
  set(package ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrum)
  set(version_file ${PROJECT_BINARY_DIR}/KestrumConfigVersion.cmake)

  install(TARGETS kestrum EXPORT Kestrum INCLUDES DESTINATION ${headers})
  install(TARGETS ${KESTRUM_COMPANIONS} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # Libxml.h is private to its module, and would need libxml2's headers.
  install(DIRECTORY platform backends infra nfe service control DESTINATION ${headers}
    FILES_MATCHING PATTERN *.h PATTERN Libxml.h EXCLUDE)

  # No dependency shows in a header, so the exported target is the whole package.
  install(EXPORT Kestrum NAMESPACE Kestrum:: FILE KestrumConfig.cmake DESTINATION ${package})
  write_basic_package_version_file(${version_file} COMPATIBILITY SameMajorVersion)
  install(FILES ${version_file} DESTINATION ${package})
endblock()
