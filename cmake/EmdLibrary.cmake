# The library: every source of gateway/, core/, commands/ and spectrum/.
file(GLOB EMD_C_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/gateway/*.cpp
  ${PROJECT_SOURCE_DIR}/core/*.cpp
  ${PROJECT_SOURCE_DIR}/core/real/*.cpp
  ${PROJECT_SOURCE_DIR}/core/complex/*.cpp
  ${PROJECT_SOURCE_DIR}/commands/*.cpp
  ${PROJECT_SOURCE_DIR}/spectrum/*.cpp)

# Eigen's FFT module, header-only (Debian's libeigen3-dev). The headers are
# plain C++ and serve the cross build too, so they are looked for outside
# the target's root as well.
find_path(EMD_EIGEN_INCLUDE_DIR unsupported/Eigen/FFT
  PATHS /usr/include/eigen3 /usr/local/include/eigen3
  PATH_SUFFIXES eigen3
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT EMD_EIGEN_INCLUDE_DIR)
  message(FATAL_ERROR "Eigen's FFT module (unsupported/Eigen/FFT) not found: install libeigen3-dev")
endif()

# The names the library exports, one per line; everything else stays local:
# the step-by-step routines, then the engine's emd_ names.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/exports.list EMD_C_EXPORTS)
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/engine_exports.list EMD_ENGINE_EXPORTS)
list(APPEND EMD_C_EXPORTS ${EMD_ENGINE_EXPORTS})
set(EMD_C_VERSION_SCRIPT ${PROJECT_BINARY_DIR}/emd_c.map)
list(JOIN EMD_C_EXPORTS ";\n    " _emd_exports)
file(WRITE ${EMD_C_VERSION_SCRIPT} "{\n  global:\n    ${_emd_exports};\n  local:\n    *;\n};\n")

function(emd_c_configure target)
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    PRIVATE ${PROJECT_SOURCE_DIR})
  target_include_directories(${target} SYSTEM PRIVATE ${EMD_EIGEN_INCLUDE_DIR})
  target_compile_definitions(${target} PRIVATE EMD_C_BUILDING)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()

add_library(emd_c SHARED ${EMD_C_SOURCES})
add_library(emd::emd_c ALIAS emd_c)
emd_c_configure(emd_c)
set_target_properties(emd_c PROPERTIES OUTPUT_NAME emd_c LINK_DEPENDS ${EMD_C_VERSION_SCRIPT})
if(WIN32)
  # The host operations come from the host's own libraries.
  target_link_libraries(emd_c PRIVATE emd_host)
  target_link_options(emd_c PRIVATE -static-libgcc -static-libstdc++)
else()
  target_link_options(emd_c PRIVATE -Wl,--version-script=${EMD_C_VERSION_SCRIPT})
  target_link_libraries(emd_c PRIVATE m)
endif()

# The same sources as a static library with allocation fault injection, for
# the tests that make the Nth allocation fail and for white-box tests.
if(EMD_BUILD_TESTS)
  add_library(emd_c_static STATIC ${EMD_C_SOURCES})
  emd_c_configure(emd_c_static)
  target_compile_definitions(emd_c_static PUBLIC EMD_FAULT_INJECTION)
  target_include_directories(emd_c_static PUBLIC ${PROJECT_SOURCE_DIR})
  target_include_directories(emd_c_static SYSTEM PUBLIC ${EMD_EIGEN_INCLUDE_DIR})
endif()
