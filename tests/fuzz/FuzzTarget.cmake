# varel_add_fuzz(NAME SECONDS): the test fuzz_NAME builds
# tests/fuzz/NAME with clang's libFuzzer (build_target.sh) and runs it briefly
# over its seed corpus; scripts/fuzz.sh runs the same targets for longer.
# Fuzzing needs clang; the main build keeps its own compiler.
find_program(VAREL_CLANGXX clang++)
# A target marked LONG (its build compiles a large part of the backend) also
# carries the label fuzz-long, which the suite's default run leaves out.
function(varel_add_fuzz name seconds)
    if(NOT VAREL_CLANGXX)
        return()
    endif()
    add_test(NAME fuzz_${name} COMMAND sh ${PROJECT_SOURCE_DIR}/tests/fuzz/run_target.sh
        ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/work ${name} ${seconds})
    set(_labels fuzz)
    if("LONG" IN_LIST ARGN)
        list(APPEND _labels fuzz-long)
    endif()
    set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 600 LABELS "${_labels}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/home")
endfunction()
