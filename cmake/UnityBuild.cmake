# Unity builds for the program's libraries: each library's sources are compiled in batches, one
# translation unit a batch, so that the Qt, JSON and standard headers every file reads are parsed,
# instantiated and described in debug information once a batch instead of once a file. This is
# most of what a cold build (and clang-tidy, which reads the same batches) costs: a batch of eight
# compiles in about a third of the time its files take one by one. The price is that a change to
# one file recompiles its batch.
#
# Names local to a file (in an anonymous namespace) share a batch with seven other files, so two
# files of one library must not give the same local name to different things. A source with
# compile definitions of its own is compiled alone, as CMake does for any such file.
option(QB_UNITY "Compile each library's sources in batches (unity build)" ON)
set(QB_UNITY_BATCH 8 CACHE STRING "Sources in one unity batch")

function(qb_unity_build)
    if(NOT QB_UNITY)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QB_UNITY_BATCH})
    endforeach()
endfunction()
