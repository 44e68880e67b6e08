# Third-party packages, all from the distribution (scripts/install-deps). Nothing is vendored
# and nothing is downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)

if(TESSELLON_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TESSELLON_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
