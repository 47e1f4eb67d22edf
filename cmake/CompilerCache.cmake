# Every compile goes through ccache when it is installed (scripts/install-deps.sh installs it), for
# the g++ builds and the clang fuzz build alike. The cache is ccache's own folder in the home
# folder, outside the clone, so that a fresh clone on the same machine starts warm; QB_CCACHE=OFF
# turns it off.
option(QB_CCACHE "Compile through ccache when it is installed" ON)
if(QB_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(QB_CCACHE_EXE ccache)
    if(QB_CCACHE_EXE)
        # The folder that holds the clone is the base: paths inside it are hashed relative to the
        # build folder, and with the build folder's own path left out of the key (it only names the
        # debug information's compile folder) two clones of one commit share their objects.
        get_filename_component(_qb_ccache_base "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
        set(CMAKE_CXX_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${_qb_ccache_base} CCACHE_NOHASHDIR=1
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            CCACHE_MAXSIZE=5G ${QB_CCACHE_EXE})
    endif()
endif()
