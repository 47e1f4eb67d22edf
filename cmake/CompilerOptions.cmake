# Build switches on one interface target that every target of ours links.
option(QB_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(QB_SANITIZERS "" CACHE STRING "Sanitizers to build with, e.g. address;undefined")
option(QB_CLANG_TIDY "Run clang-tidy while compiling" OFF)
option(QB_DEBUG_LOG "Write the debug-only diagnostics log" ON)

add_library(qb_options INTERFACE)
target_compile_options(qb_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(QB_WARNINGS_AS_ERRORS)
    target_compile_options(qb_options INTERFACE -Werror)
endif()
# QB_SANITIZER_ENV: what the sanitizer runtimes read when a test runs (added to ctest's ENVIRONMENT).
set(QB_SANITIZER_ENV "")
if(QB_SANITIZERS)
    string(REPLACE ";" "," _qb_san "${QB_SANITIZERS}")
    set(_qb_san_flags -fsanitize=${_qb_san} -fno-omit-frame-pointer)
    if("undefined" IN_LIST QB_SANITIZERS)
        # UBSan prints and carries on by default, which lets a test with undefined behaviour pass.
        list(APPEND _qb_san_flags -fno-sanitize-recover=undefined)
        list(APPEND QB_SANITIZER_ENV "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    endif()
    if("thread" IN_LIST QB_SANITIZERS)
        list(APPEND QB_SANITIZER_ENV "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp second_deadlock_stack=1 die_after_fork=0")
    endif()
    if("address" IN_LIST QB_SANITIZERS OR "leak" IN_LIST QB_SANITIZERS)
        list(APPEND QB_SANITIZER_ENV "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
    endif()
    # A report names files and lines only: line tables (-g1, after the build type's -g) are all it
    # needs, and compile a fifth faster than full debug information. -O1, the level the sanitizers'
    # authors advise, keeps every report and compiles a fifth faster again than -O2.
    target_compile_options(qb_options INTERFACE ${_qb_san_flags} -O1 -g1)
    target_link_options(qb_options INTERFACE ${_qb_san_flags})
    # GCC's flow analysis gives false "may be used uninitialized" warnings inside the standard
    # library (std::regex, std::function) once ASan instruments it; they stay warnings there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(qb_options INTERFACE -Wno-error=maybe-uninitialized)
    endif()
endif()
if(NOT QB_DEBUG_LOG OR CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_definitions(qb_options INTERFACE QT_NO_DEBUG_OUTPUT)
endif()
target_compile_definitions(qb_options INTERFACE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
# clang-tidy beside each compile, with the checks of .clang-tidy (scripts/lint.sh runs the same checks
# on the whole of src/ at once).
if(QB_CLANG_TIDY)
    find_program(QB_CLANG_TIDY_EXE NAMES clang-tidy clang-tidy-14 REQUIRED)
    set(CMAKE_CXX_CLANG_TIDY ${QB_CLANG_TIDY_EXE})
    if(QB_WARNINGS_AS_ERRORS)
        list(APPEND CMAKE_CXX_CLANG_TIDY --warnings-as-errors=*)
    endif()
endif()
