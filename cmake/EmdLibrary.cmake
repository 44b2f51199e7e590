# The engine: the numerical cores (spline, real, complex), the worker pool,
# the ensembles' noise, the sifting driver and the Hilbert spectrum, free of
# any host.
file(GLOB EMD_ENGINE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/core/*.cpp
  ${PROJECT_SOURCE_DIR}/core/spline/*.cpp
  ${PROJECT_SOURCE_DIR}/core/real/*.cpp
  ${PROJECT_SOURCE_DIR}/core/complex/*.cpp
  ${PROJECT_SOURCE_DIR}/core/multivariate/*.cpp
  ${PROJECT_SOURCE_DIR}/parallel/*.cpp
  ${PROJECT_SOURCE_DIR}/ensemble/*.cpp
  ${PROJECT_SOURCE_DIR}/driver/*.cpp
  ${PROJECT_SOURCE_DIR}/spectrum/*.cpp)
# The rules of the options, which the engine, the commands, the shell tool and
# the Python module all read.
file(GLOB EMD_OPTION_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/options/*.cpp)
# The host extension: the gateway and the commands, on the engine.
file(GLOB EMD_HOST_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/gateway/*.cpp
  ${PROJECT_SOURCE_DIR}/commands/*.cpp)
set(EMD_C_SOURCES ${EMD_ENGINE_SOURCES} ${EMD_OPTION_SOURCES} ${EMD_HOST_SOURCES})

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
find_package(Threads REQUIRED)

# Random123 is header-only (Debian's librandom123-dev). Its headers are
# copied into the build tree, so that a cross build sees them and not the
# rest of the native include folder. (A copy, not a link: a recursive
# removal of the build tree must not reach the system's headers.)
find_path(EMD_RANDOM123_DIR Random123/philox.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(EMD_RANDOM123_INCLUDE ${PROJECT_BINARY_DIR}/random123)
if(IS_SYMLINK ${EMD_RANDOM123_INCLUDE}/Random123)
  file(REMOVE ${EMD_RANDOM123_INCLUDE}/Random123)  # the link (never its target) of an older build tree
endif()
file(COPY ${EMD_RANDOM123_DIR}/Random123 DESTINATION ${EMD_RANDOM123_INCLUDE})

# The names each library exports, one per line; everything else stays local.
# libemd_c exports the 48 of emd_c.h, the host adapters' hook
# (host_exports.list) and the engine's names, libemd the engine's alone.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/exports.list EMD_C_EXPORTS)
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/engine_exports.list EMD_ENGINE_EXPORTS)
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/host_exports.list EMD_HOST_EXPORTS)
function(emd_version_script path)
  list(JOIN ARGN ";\n    " _names)
  file(WRITE ${path} "{\n  global:\n    ${_names};\n  local:\n    *;\n};\n")
endfunction()
set(EMD_C_VERSION_SCRIPT ${PROJECT_BINARY_DIR}/emd_c.map)
set(EMD_ENGINE_VERSION_SCRIPT ${PROJECT_BINARY_DIR}/emd.map)
emd_version_script(${EMD_C_VERSION_SCRIPT} ${EMD_C_EXPORTS} ${EMD_HOST_EXPORTS} ${EMD_ENGINE_EXPORTS})
emd_version_script(${EMD_ENGINE_VERSION_SCRIPT} ${EMD_ENGINE_EXPORTS})

function(emd_c_configure target)
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/core/public>
    PRIVATE ${PROJECT_SOURCE_DIR})
  target_include_directories(${target} SYSTEM PRIVATE ${EMD_EIGEN_INCLUDE_DIR})
  target_include_directories(${target} SYSTEM PRIVATE ${EMD_RANDOM123_INCLUDE})
  target_link_libraries(${target} PRIVATE Threads::Threads)
  target_compile_definitions(${target} PRIVATE EMD_C_BUILDING)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()

# The engine's objects, compiled once for both libraries.
add_library(emd_engine_objects OBJECT ${EMD_ENGINE_SOURCES})
emd_c_configure(emd_engine_objects)
add_library(emd_option_objects OBJECT ${EMD_OPTION_SOURCES})
emd_c_configure(emd_option_objects)

add_library(emd_c SHARED $<TARGET_OBJECTS:emd_engine_objects> $<TARGET_OBJECTS:emd_option_objects> ${EMD_HOST_SOURCES})
add_library(emd::emd_c ALIAS emd_c)
emd_c_configure(emd_c)
set_target_properties(emd_c PROPERTIES OUTPUT_NAME emd_c LINK_DEPENDS ${EMD_C_VERSION_SCRIPT})
if(WIN32)
  # The host operations come from the host's own libraries.
  target_link_libraries(emd_c PRIVATE emd_host)
  target_link_options(emd_c PRIVATE -static-libgcc -static-libstdc++)
else()
  # libemd_c.so.MAJOR: a program or host adapter linked today keeps loading
  # the library of the same major version.
  set_target_properties(emd_c PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  target_link_options(emd_c PRIVATE -Wl,--version-script=${EMD_C_VERSION_SCRIPT})
  target_link_libraries(emd_c PRIVATE m)
endif()

# libemd: the engine alone, for native programs, the shell tool and the
# Python module; it needs no host to load. (On Windows the one emd_c.dll
# carries the engine's names too.)
if(NOT WIN32)
  add_library(emd_engine SHARED $<TARGET_OBJECTS:emd_engine_objects> $<TARGET_OBJECTS:emd_option_objects>)
  add_library(emd::emd ALIAS emd_engine)
  emd_c_configure(emd_engine)
  set_target_properties(emd_engine PROPERTIES OUTPUT_NAME emd LINK_DEPENDS ${EMD_ENGINE_VERSION_SCRIPT}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  target_link_options(emd_engine PRIVATE -Wl,--version-script=${EMD_ENGINE_VERSION_SCRIPT})
  # clang leaves a shared library's sanitizer runtime to the program that
  # loads it, so the check that every symbol resolves holds only without.
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "sanitize"))
    target_link_options(emd_engine PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(emd_engine PRIVATE m)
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
