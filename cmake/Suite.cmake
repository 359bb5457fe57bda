# Helpers shared by the folders' CMakeLists.txt.

# vx_tool(<target> <folder>): a program of the suite in build/bin/<folder> (empty: the top),
# finding the link libraries of the top folder through its RPATH.
function(vx_tool target folder)
    if(folder STREQUAL "")
        set(out ${VX_BIN_DIR})
        set(rpath "$ORIGIN")
        set(dest .)
    else()
        set(out ${VX_BIN_DIR}/${folder})
        set(rpath "$ORIGIN:$ORIGIN/..")
        set(dest ${folder})
    endif()
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${out}
        BUILD_RPATH "${rpath}"
        INSTALL_RPATH "${rpath}")
    install(TARGETS ${target} RUNTIME DESTINATION ${dest} LIBRARY DESTINATION ${dest})
endfunction()

# vx_link_library(<target>): a link library at the top of build/bin.
function(vx_link_library target)
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${VX_BIN_DIR}
        BUILD_RPATH "$ORIGIN"
        INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION .)
endfunction()

# vx_data_file(<source> <folder> [REPLACE]): a file that ships beside the programs (ini files and
# the like). A settings file is copied into build/bin only where none is there yet, so what a
# user changed there (a COM port, a time-out) stays through every configure and build, as an
# installed suite keeps its settings. REPLACE is for data that is no setting (the demonstration
# controller's scenario): a newer source replaces the copy.
function(vx_data_file source folder)
    cmake_parse_arguments(D "REPLACE" "" "" ${ARGN})
    get_filename_component(name ${source} NAME)
    if(folder STREQUAL "")
        set(out ${VX_BIN_DIR})
        set(dest .)
    else()
        set(out ${VX_BIN_DIR}/${folder})
        set(dest ${folder})
    endif()
    get_filename_component(absolute ${source} ABSOLUTE)
    if(D_REPLACE)
        configure_file(${absolute} ${out}/${name} COPYONLY)
    else()
        if(NOT EXISTS ${out}/${name})
            file(COPY ${absolute} DESTINATION ${out})
        endif()
    endif()
    install(FILES ${source} DESTINATION ${dest})
    if(folder STREQUAL "")
        set(relative ${name})
    else()
        set(relative ${folder}/${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY VX_SHIPPED_FILES "${relative}|${absolute}")
endfunction()

# vx_write_shipped_files(): lists every shipped data file (path in build/bin, then its source)
# in build/shipped-files.txt, so tests copy the settings as shipped, not as a run left them.
function(vx_write_shipped_files)
    get_property(files GLOBAL PROPERTY VX_SHIPPED_FILES)
    list(JOIN files "\n" text)
    file(WRITE ${CMAKE_BINARY_DIR}/shipped-files.txt "${text}\n")
endfunction()

# vx_test(<name> SOURCES ... [LIBS ...] [LABEL label] [TIMEOUT s])
# A GoogleTest program registered with CTest; its tests are labelled by folder. Tests share no
# machine-wide resource: a test's hub runs on a port of its own (tests/support SuiteCopy).
function(vx_test name)
    if(NOT VX_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                                          Threads::Threads)
    target_compile_definitions(${name} PRIVATE
        VX_BIN_DIR="${VX_BIN_DIR}"
        VX_BUILD_DIR="${CMAKE_BINARY_DIR}"
        VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    # Programs are built with their install RPATH (CMAKE_BUILD_WITH_INSTALL_RPATH): that is the
    # one a test linking a link library of build/bin runs with.
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        BUILD_RPATH "${VX_BIN_DIR}"
        INSTALL_RPATH "${VX_BIN_DIR}")
    if(NOT T_LABEL)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        string(REGEX REPLACE "/.*" "" T_LABEL "${rel}")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(VX_SANITIZE)
        # Sanitized code runs a few times slower.
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
    endif()
    set(props LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
              ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
    if(VX_SANITIZE)
        vx_sanitizer_environment(${name})
    endif()
endfunction()

# vx_sanitizer_environment(<test program>): the sanitizers' options for every test of the
# program, and so for the programs it starts. gtest_discover_tests flattens a list given as a
# property, so the environment is set by a test file read after the discovered tests.
function(vx_sanitizer_environment name)
    set(environment
        "QT_QPA_PLATFORM=offscreen"
        "ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1"
        "UBSAN_OPTIONS=print_stacktrace=1")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sanitizer.cmake)
    file(WRITE ${file} "if(${name}_TESTS)\n"
                       "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
                       "                       [==[${environment}]==])\n"
                       "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# vx_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program in build/bench, finding the
# link libraries of build/bin. Not built without VX_BUILD_BENCHMARKS or Google Benchmark.
function(vx_bench name)
    if(NOT VX_BUILD_BENCHMARKS)
        return()
    endif()
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        message(STATUS "Google Benchmark not found: ${name} is not built")
        return()
    endif()
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE VX_BUILD_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
        INSTALL_RPATH "${VX_BIN_DIR}")
endfunction()

# vx_add_subdirectories(): every folder below the current one that has a CMakeLists.txt.
function(vx_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
