# What `cmake --install` puts where (GNU layout), and the Debian package `cpack -G DEB` makes of
# it. Included after every folder, so the rules see which executables this build has.

# The game and its tools, whichever of them this build has.
foreach(program IN ITEMS tessellon tessellon_levels tessellon_editor)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
endforeach()

# The menu entry and its icon, drawn by tools/icon_png.py at each size of the icon theme.
install(FILES "${CMAKE_SOURCE_DIR}/packaging/tessellon.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size IN ITEMS 48 64 128 256)
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/icons/tessellon-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME tessellon.png)
endforeach()

set(CPACK_PACKAGE_NAME tessellon)
set(CPACK_PACKAGE_VENDOR "Corvantis")
set(TESSELLON_PACKAGE_MAINTAINER "Corvantis <games@corvantis.invalid>" CACHE STRING
    "The Debian package's maintainer, \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${TESSELLON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "swipe puzzle game: slide the hero, defeat the enemies")
set(CPACK_PACKAGE_DESCRIPTION
    "The hero slides across a grid until a wall stops it, defeating the enemies\n\
on its way and growing a level with each. A boss stronger than the hero ends\n\
the level. Stages alternate between a mining and a money presentation every\n\
five stages; progress is kept between runs.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the executables link, as dpkg-shlibdeps finds their packages, after the
# ones opened at run time: libcrypto for the digests (loaded at the first one), SDL2 itself
# (loaded when the first window opens), and those SDL opens for the window's GL context:
# libGL.so.1 for GLX under X11, libEGL.so.1 under Wayland or where GLX has no ES profile.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3 | libssl3t64, libsdl2-2.0-0, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked: the GL drivers behind libglvnd, the font for the labels, and
# libcurl for the remote log (the game plays without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libegl-mesa0, libgl1-mesa-dri, fonts-wqy-microhei, libcurl4 | libcurl4t64")
include(CPack)
