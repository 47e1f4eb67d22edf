# Compiles each Windows backend source with the mingw-w64 compiler, syntax only.
foreach(src IN LISTS SOURCES)
    execute_process(
        COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -I${SRC_DIR} ${src}
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Windows build of ${src} failed")
    endif()
endforeach()
