# The simulator and the other test peers speak to the suite as an outside device would: they
# encode frames and messages themselves and include nothing of the link libraries, the hub, the
# shared client code or the designer, so a fault there cannot pass on both sides of a test.
#
# Run as a script (cmake -DSIM_DIR=<sim folder> -P CheckIndependence.cmake) or included with
# SIM_DIR set; either way it stops with every offending include named.

if(NOT SIM_DIR)
    set(SIM_DIR ${CMAKE_CURRENT_LIST_DIR})
endif()

file(GLOB_RECURSE sources ${SIM_DIR}/*.h ${SIM_DIR}/*.hpp ${SIM_DIR}/*.cpp ${SIM_DIR}/*.cc
                          ${SIM_DIR}/*.c)
set(found "")
foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        if(line MATCHES "#[ \t]*include[ \t]*[\"<]([./]*)(links|hub|common|designer)/")
            file(RELATIVE_PATH rel ${SIM_DIR} ${source})
            string(STRIP "${line}" line)
            string(APPEND found "\n  sim/${rel}: ${line}")
        endif()
    endforeach()
endforeach()

if(found)
    message(FATAL_ERROR "sim/ must not include the suite's links/, hub/, common/ or designer/:"
                        "${found}")
endif()
