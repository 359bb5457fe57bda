# Test of vx_data_file, run with cmake -DSOURCE_DIR=<suite> -DWORK_DIR=<empty folder> -P: a tiny
# project using the suite's helpers is configured and built, a user changes its settings in bin,
# the shipped files change too, and after a re-configure and a build the user's settings are
# still there, data marked REPLACE follows its source, and the manifest names the sources.

if(NOT SOURCE_DIR OR NOT WORK_DIR)
    message(FATAL_ERROR "give -DSOURCE_DIR and -DWORK_DIR")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(project ${WORK_DIR}/project)
set(build ${WORK_DIR}/build)
set(bin ${build}/bin)

file(WRITE ${project}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(DataFilesProbe NONE)
set(VX_BIN_DIR \${CMAKE_BINARY_DIR}/bin)
set(VX_BUILD_TESTS OFF)
include(${SOURCE_DIR}/cmake/Suite.cmake)
vx_data_file(KVCOM.INI \"\")
vx_data_file(Tool.ini Configurator)
vx_data_file(Scenario.ini \"\" REPLACE)
vx_write_shipped_files()
")
file(WRITE ${project}/KVCOM.INI "[Direct]\nPollTimeOut=500\n")
file(WRITE ${project}/Tool.ini "[PROGRAM SETUPS]\nLanguage=0\n")
file(WRITE ${project}/Scenario.ini "[Controller]\nDeviceId=VX01\n")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${what} failed:\n${out}")
    endif()
endfunction()

function(expect_file path expected)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "${path} is missing")
    endif()
    file(READ ${path} actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${path} holds\n${actual}\nnot\n${expected}")
    endif()
endfunction()

run("the first configure" ${CMAKE_COMMAND} -S ${project} -B ${build} -G Ninja)
expect_file(${bin}/KVCOM.INI "[Direct]\nPollTimeOut=500\n")
expect_file(${bin}/Configurator/Tool.ini "[PROGRAM SETUPS]\nLanguage=0\n")
expect_file(${bin}/Scenario.ini "[Controller]\nDeviceId=VX01\n")

# The user chooses a longer time-out; the suite ships new versions of everything.
file(WRITE ${bin}/KVCOM.INI "[Direct]\nPollTimeOut=1500\n")
file(WRITE ${project}/KVCOM.INI "[Direct]\nPollTimeOut=600\n")
file(WRITE ${project}/Scenario.ini "[Controller]\nDeviceId=VX02\n")
file(REMOVE ${bin}/Configurator/Tool.ini)

run("the re-configure" ${CMAKE_COMMAND} -S ${project} -B ${build} -G Ninja)
run("the build" ${CMAKE_COMMAND} --build ${build})
expect_file(${bin}/KVCOM.INI "[Direct]\nPollTimeOut=1500\n")
expect_file(${bin}/Configurator/Tool.ini "[PROGRAM SETUPS]\nLanguage=0\n")
expect_file(${bin}/Scenario.ini "[Controller]\nDeviceId=VX02\n")
expect_file(${build}/shipped-files.txt
            "KVCOM.INI|${project}/KVCOM.INI\nConfigurator/Tool.ini|${project}/Tool.ini\nScenario.ini|${project}/Scenario.ini\n")

# A build alone (no configure asked for) keeps them as well.
file(WRITE ${bin}/Configurator/Tool.ini "[PROGRAM SETUPS]\nLanguage=1\n")
run("a second build" ${CMAKE_COMMAND} --build ${build})
expect_file(${bin}/Configurator/Tool.ini "[PROGRAM SETUPS]\nLanguage=1\n")
expect_file(${bin}/KVCOM.INI "[Direct]\nPollTimeOut=1500\n")

file(REMOVE_RECURSE ${WORK_DIR})
