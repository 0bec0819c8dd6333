# varel_add_qtest(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [LOCKS ...] [ENV ...] [STAND_IN_ADB]
#                 [TUNNEL_PORTS])
# A QtTest executable registered with ctest. Every test gets a private settings
# folder so no test touches the user's settings or another test's.
# TUNNEL_PORTS: the test runs the mirror manager, whose tunnel ports come from
# counters; it gets a slot of its own (VAREL_TUNNEL_PORT_SLOT), so tests that
# run side by side never check and then take the same port.
# STAND_IN_ADB: the program's adb is a scripted one that answers nothing, for
# windows that ask adb in passing (the settings window's server list) where no
# phones are wanted: the real adb would start the system's server and leave it.
function(varel_add_qtest)
    cmake_parse_arguments(T "STAND_IN_ADB;TUNNEL_PORTS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;LOCKS;ENV" ${ARGN})
    if(T_TUNNEL_PORTS)
        get_property(_slot GLOBAL PROPERTY VAREL_TUNNEL_PORT_SLOTS)
        if(NOT _slot)
            set(_slot 0)
        endif()
        math(EXPR _slot "${_slot} + 1")
        set_property(GLOBAL PROPERTY VAREL_TUNNEL_PORT_SLOTS ${_slot})
        list(APPEND T_ENV "VAREL_TUNNEL_PORT_SLOT=${_slot}")
    endif()
    if(T_STAND_IN_ADB)
        varel_fake_adb(${CMAKE_CURRENT_BINARY_DIR}/stand-in-adb/adb exit)
        list(APPEND T_ENV "VRSCRCPY_ADB_PATH=${CMAKE_CURRENT_BINARY_DIR}/stand-in-adb/adb")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
    # The header-only helpers of tests/support serve tests that link no fixture.
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(_cfg ${CMAKE_BINARY_DIR}/testhome/${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "XDG_CONFIG_HOME=${_cfg};QT_QPA_PLATFORM=offscreen;${T_ENV}")
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_LOCKS)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
    endif()
endfunction()

# varel_fake_adb(DEST MODE): the one scripted adb of the unit tests
# (tests/support/fake_adb.sh) placed at DEST, executable, answering in MODE
# unless a test sets FAKE_ADB_MODE.
function(varel_fake_adb dest mode)
    set(FAKE_ADB_DEFAULT_MODE ${mode})
    configure_file(${PROJECT_SOURCE_DIR}/tests/support/fake_adb.sh ${dest} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# varel_program_files(TARGET [SERVER] [CATALOGUES] [COMPANION]): copies the
# program files a test's program looks for beside itself (the server file,
# the compiled catalogues, the companion package) next to its executable.
function(varel_program_files target)
    cmake_parse_arguments(P "SERVER;CATALOGUES;COMPANION" "" "" ${ARGN})
    set(_dir $<TARGET_FILE_DIR:${target}>)
    set(_commands)
    if(P_SERVER)
        add_dependencies(${target} qsc_server_file)
        list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VAREL_SERVER_FILE} ${_dir}/scrcpy-server)
    endif()
    if(P_CATALOGUES)
        add_dependencies(${target} varel_translations)
        list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VAREL_TRANSLATION_QMS} ${_dir})
    endif()
    if(P_COMPANION)
        add_dependencies(${target} varel_companion_apk)
        list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VAREL_COMPANION_APK} ${_dir}/VarelMirror.apk)
    endif()
    add_custom_command(TARGET ${target} POST_BUILD ${_commands})
endfunction()
