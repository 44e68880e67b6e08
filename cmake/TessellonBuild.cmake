# Shared build settings: warnings, sanitizers and the helper that declares one layer target.

set(TESSELLON_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
# The warning gate is GCC's: the fuzz build's clang reads the same set but warns differently,
# so under clang warnings are shown and do not stop the build.
if(TESSELLON_WERROR AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND TESSELLON_WARNINGS -Werror)
endif()
# A unity build includes a target's .cpp files into one source each, so GCC takes every class they
# define for one in a shared header and warns when it holds a type of the file's anonymous
# namespace (-Wsubobject-linkage); each is still defined in one place only.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TESSELLON_WARNINGS -Wno-subobject-linkage)
endif()

if(TESSELLON_FUZZ)
  # Every library is instrumented for libFuzzer's coverage and checked by the sanitizers; only
  # the fuzz executables link libFuzzer's main (fuzz/CMakeLists.txt). Clang 14 cannot emit
  # coroutines with both coverage and the function-type check ("cannot represent a difference
  # across sections"), so that one check is left out here.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(TESSELLON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The linker: lld, when installed (scripts/install-deps installs it), links in about half the CPU
# time of GNU ld, most of it in the large sanitizer-built test programs. Without it the
# compiler's default linker is used.
option(TESSELLON_LLD "Link with lld when it is installed (GCC)" ON)
if(TESSELLON_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(TESSELLON_LD_LLD NAMES ld.lld)
  if(TESSELLON_LD_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Precompiled headers: the standard and third-party headers nearly every file of ours reads
# (nlohmann-json, GLM, fmt and the C++20 library are most of a file's parsing time). One header is
# compiled per configuration and shared by every target built with the same flags: the engine's for
# the libraries, executables and benchmarks, test_common's (with GoogleTest, at the tests' -O1)
# for the tests. GCC only: clang's reuse rules differ, and the fuzz build is clang. The debug preset
# builds without them, so a file that leans on the precompiled header for an include it forgot
# still fails somewhere.
option(TESSELLON_PCH "Precompile the common standard and third-party headers (GCC)" ON)
if(TESSELLON_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TESSELLON_PCH OFF)
endif()
set(TESSELLON_PCH_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <filesystem> <functional> <map>
    <memory> <optional> <span> <string> <string_view> <unordered_map> <utility> <variant> <vector>
    <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)
set(TESSELLON_TEST_PCH_HEADERS ${TESSELLON_PCH_HEADERS} <gtest/gtest.h>)
# A compile that uses the precompiled header is cached by ccache only with this sloppiness.
if(TESSELLON_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# tessellon_target_defaults(<target> [PCH_FROM <donor>] [PCH <headers...>])
#
# Every target of ours gets the warning set; third-party headers come in as system includes.
# PCH: the target compiles the precompiled header from these headers (a donor); PCH_FROM: it
# uses the donor's (same compile flags); neither: the engine's.
function(tessellon_target_defaults target)
  cmake_parse_arguments(D "" "PCH_FROM" "PCH" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE ${TESSELLON_WARNINGS})
  if(NOT TESSELLON_PCH)
    return()
  endif()
  # CMake adds -Winvalid-pch: a precompiled header whose flags do not fit would be parsed again
  # silently; with the warning -Werror stops the build instead.
  if(D_PCH)
    target_precompile_headers(${target} PRIVATE ${D_PCH})
  elseif(D_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${D_PCH_FROM})
  elseif(target STREQUAL "engine")
    target_precompile_headers(${target} PRIVATE ${TESSELLON_PCH_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM engine)
  endif()
endfunction()

# tessellon_include_root(<name> FROM <dir> ENTRIES <paths...>)
#
# Generates the include root ${CMAKE_BINARY_DIR}/include_roots/<name>: one symbolic link per
# entry, <root>/<path> → <dir>/<path> (a folder or a single header), and nothing else. Links of
# entries no longer listed are removed, so a header deleted from the source tree is gone from the
# root too. Sets <name>_INCLUDE_ROOT in the caller's scope.
function(tessellon_include_root name)
  cmake_parse_arguments(R "" "FROM" "ENTRIES" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/include_roots/${name}")
  set(wanted "")
  foreach(entry IN LISTS R_ENTRIES)
    set(link "${root}/${entry}")
    set(target "${R_FROM}/${entry}")
    list(APPEND wanted "${link}")
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" current)
      if(current STREQUAL target)
        continue()
      endif()
      file(REMOVE "${link}")
    endif()
    get_filename_component(link_parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${link_parent}")
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  endforeach()
  # Links are not followed here: the walk stays inside the generated root.
  file(GLOB_RECURSE present LIST_DIRECTORIES true "${root}/*")
  foreach(path IN LISTS present)
    if(IS_SYMLINK "${path}" AND NOT path IN_LIST wanted)
      file(REMOVE "${path}")
    endif()
  endforeach()
  set(${name}_INCLUDE_ROOT "${root}" PARENT_SCOPE)
endfunction()

# tessellon_layer(NAME FOLDER <dir> DEPENDS <targets...> [LIBS <third-party...>] [EXCLUDE <subdirs...>])
#
# A layer's headers are included as "<folder>/<file>.h". The include root handed to dependents
# is a generated directory that holds one link to this layer's folder only, so a layer sees
# exactly the layers it depends on: the compiler, not habit, keeps game/ out of core/.
function(tessellon_layer name)
  cmake_parse_arguments(L "" "FOLDER" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
  set(src_dir "${CMAKE_SOURCE_DIR}/${L_FOLDER}")
  tessellon_include_root(${name} FROM "${CMAKE_SOURCE_DIR}" ENTRIES "${L_FOLDER}")
  set(root "${${name}_INCLUDE_ROOT}")

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${src_dir}/*.cpp")
  # A nested layer (core/audio inside core) keeps its own sources.
  foreach(nested IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${src_dir}/${nested}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${root}")
    target_link_libraries(${name} PUBLIC ${L_DEPENDS} ${L_LIBS})
    tessellon_target_defaults(${name})
  else()
    # No code in this layer yet: the target still states its place in the graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${root}")
    target_link_libraries(${name} INTERFACE ${L_DEPENDS} ${L_LIBS})
  endif()
endfunction()
