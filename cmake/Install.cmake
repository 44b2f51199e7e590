# cmake --install: the libraries, both headers, a CMake package
# (find_package(emd_c CONFIG) gives emd_c::emd_c and, for the host-free
# engine, emd_c::emd) and pkg-config files (emd_c.pc, emd.pc). Every file
# finds the others relative to itself, so the tree may be installed under any
# prefix (cmake --install build/release --prefix DIR) and moved.
if(WIN32)
  # The DLLs are used from their build folder (build/windows/bin).
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(EMD_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/emd_c)
set(EMD_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(_emd_installed emd_c)
set_target_properties(emd_c PROPERTIES EXPORT_NAME emd_c)
if(TARGET emd_engine)
  list(APPEND _emd_installed emd_engine)
  set_target_properties(emd_engine PROPERTIES EXPORT_NAME emd)
endif()

install(TARGETS ${_emd_installed} EXPORT emd_c_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/emd_c.h ${PROJECT_SOURCE_DIR}/core/public/emd_core.h
  ${PROJECT_SOURCE_DIR}/include/emd.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT emd_c_targets NAMESPACE emd_c:: FILE emd_c-targets.cmake DESTINATION ${EMD_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/emd_c-config.cmake.in
  ${PROJECT_BINARY_DIR}/emd_c-config.cmake INSTALL_DESTINATION ${EMD_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/emd_c-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/emd_c-config.cmake ${PROJECT_BINARY_DIR}/emd_c-config-version.cmake
  DESTINATION ${EMD_INSTALL_CMAKEDIR})

# pkg-config: the prefix is found from the .pc file's own folder.
file(RELATIVE_PATH _emd_pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${EMD_INSTALL_PKGCONFIGDIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" EMD_PC_TO_PREFIX "${_emd_pc_to_prefix}")
set(_emd_pc_files emd_c)
if(TARGET emd_engine)
  list(APPEND _emd_pc_files emd)
endif()
foreach(_pc IN LISTS _emd_pc_files)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${_pc}.pc.in ${PROJECT_BINARY_DIR}/${_pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${_pc}.pc DESTINATION ${EMD_INSTALL_PKGCONFIGDIR})
endforeach()
