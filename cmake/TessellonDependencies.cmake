# Third-party packages, all from the distribution (scripts/install-deps). Nothing is vendored
# and nothing is downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(OpenAL REQUIRED)
# Bullet's own config file is broken on Debian; CMake's module gives include dirs and libraries.
find_package(Bullet REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
# CMake's FindOpenGL has no GLES3 component.
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2 egl)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(TESSELLON_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # Debian's cpp-httplib is a compiled library; its defines must match the header's layout.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(TESSELLON_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
