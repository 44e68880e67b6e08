# Installs the build tree into a fresh prefix, then plays a shipped level with its stored
# solution through the installed menu entry's command, with no --assets-dir: the installed game
# must find its own assets and clear the level. The installed level tool solves
# the same level.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DDATADIR=share -DASSETS=share/tessellon
#         -DSOLUTIONS=.../level_solutions.json -DLEVEL=Level3 [-DTOOLS=tessellon-levels]
#         -P InstalledGameRun.cmake
cmake_minimum_required(VERSION 3.25)
function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

function(run)
  cmake_parse_arguments(R "" "" "COMMAND" ${ARGN})
  execute_process(COMMAND ${R_COMMAND} WORKING_DIRECTORY "${PREFIX}/run" RESULT_VARIABLE code
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT code STREQUAL "0")
    string(REPLACE ";" " " shown "${R_COMMAND}")
    fail("'${shown}' ended with ${code}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
file(MAKE_DIRECTORY "${PREFIX}/run")
run(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")

# The menu entry names a program on PATH and an icon of the theme.
set(entry "${PREFIX}/${DATADIR}/applications/tessellon.desktop")
if(NOT EXISTS "${entry}")
  fail("no menu entry at ${entry}")
endif()
file(STRINGS "${entry}" exec_line REGEX "^Exec=")
file(STRINGS "${entry}" icon_line REGEX "^Icon=")
string(REGEX REPLACE "^Exec=" "" exec "${exec_line}")
string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
separate_arguments(exec UNIX_COMMAND "${exec}")
list(POP_FRONT exec program)
if(NOT EXISTS "${PREFIX}/${BINDIR}/${program}" OR IS_DIRECTORY "${PREFIX}/${BINDIR}/${program}")
  fail("the menu entry runs '${program}', which is not installed in ${BINDIR}/")
endif()
file(GLOB icons "${PREFIX}/${DATADIR}/icons/hicolor/*/apps/${icon}.png")
if(NOT icons)
  fail("the menu entry's icon '${icon}' is not installed in the hicolor theme")
endif()

file(READ "${SOLUTIONS}" solutions)
string(JSON swipes GET "${solutions}" "${LEVEL}")
set(level_file "${PREFIX}/${ASSETS}/LevelInfos/${LEVEL}.json")
run(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${PREFIX}/${BINDIR}:$ENV{PATH}"
            ${program} ${exec} --headless --data-dir "${PREFIX}/run/data" --level-file "${level_file}"
            --swipes "${swipes}" --report -)
string(JSON result ERROR_VARIABLE json_error GET "${out}" result)
if(json_error OR NOT result STREQUAL "cleared")
  fail("the installed game did not clear ${LEVEL} with '${swipes}':\n${out}")
endif()

if("tessellon-levels" IN_LIST TOOLS)
  run(COMMAND "${PREFIX}/${BINDIR}/tessellon-levels" solve "${level_file}" --json)
  string(JSON solved ERROR_VARIABLE json_error GET "${out}" result)
  if(json_error OR NOT solved STREQUAL "solved")
    fail("the installed tessellon-levels did not solve ${LEVEL}:\n${out}")
  endif()
endif()

if("tessellon-editor" IN_LIST TOOLS)
  # The installed editor finds the installed assets by itself and sees the level as solved.
  run(COMMAND "${PREFIX}/${BINDIR}/tessellon-editor" "${level_file}" --headless
              --data-dir "${PREFIX}/run/editor-data" --report -)
  string(JSON checked ERROR_VARIABLE json_error GET "${out}" checks state)
  if(json_error OR NOT checked STREQUAL "solved")
    fail("the installed tessellon-editor did not open and solve ${LEVEL}:\n${out}")
  endif()
endif()
