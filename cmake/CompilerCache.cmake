# Compiles through ccache when it is installed (scripts/setup-debian.sh puts
# it there), so that a second build of the same sources - another clone, a
# sanitizer tree, CI on a machine that built before - reuses the objects.
# Paths under the source folder are hashed relative to it, so clones in
# different places share the cache. -DQUENNOW_CCACHE=OFF turns it off; a
# launcher given on the command line wins.
option(QUENNOW_CCACHE "Compile through ccache when it is installed" ON)
find_program(QUENNOW_CCACHE_PROGRAM ccache)
if(QUENNOW_CCACHE AND QUENNOW_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros ${QUENNOW_CCACHE_PROGRAM})
endif()
