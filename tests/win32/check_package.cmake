# The Windows package as a user gets it: `cmake --install` of the build and
# the ZIP `cpack` makes hold the same files, exactly these; the installed
# handler DLL still exports _IO_Init alone; no installed module needs a DLL
# that is neither the system's nor in bin/; and the C host example, compiled
# from the installed tree alone, in a folder of its own, loads the installed
# DLL and runs its OUTPUT and INPUT sessions under Wine.
#   -DBUILD=build dir -DRUN=wine-run -DCC=C compiler -DOBJDUMP=objdump
#   -DCPACK=cpack -DWORK=folder -DSOURCE=source dir
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK}/installed)
run_or_fail("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
run_or_fail("cpack" ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${WORK}/cpack)
file(GLOB zips ${WORK}/cpack/*.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made '${zips}', not one ZIP")
endif()
file(MAKE_DIRECTORY ${WORK}/unzipped)
run_or_fail("unpacking the ZIP" ${CMAKE_COMMAND} -E chdir ${WORK}/unzipped ${CMAKE_COMMAND} -E tar xf ${zips})

set(expected
  README.md
  bin/rtqls.exe bin/rtqrfnat.dll bin/rtqrlib.dll
  examples/windows-host/host.c
  include/rtqrfnat/host/rtq_records.h include/rtqrfnat/rtqrlib/rtq_host.h
  lib/librtqrfnat.dll.a lib/librtqrlib.dll.a)
foreach(tree installed unzipped)
  file(GLOB_RECURSE files RELATIVE ${WORK}/${tree} ${WORK}/${tree}/*)
  list(SORT files)
  if(NOT files STREQUAL expected)
    message(FATAL_ERROR "the ${tree} tree holds '${files}',\n expected '${expected}'")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DDLL=${prefix}/bin/rtqrfnat.dll
                        -P ${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed DLL's exports: ${out}${err}")
endif()

# A DLL of the compiler's run-time (libstdc++, libgcc, winpthread) missing
# from bin/ would stop every program on a machine without the compiler.
set(system KERNEL32.dll msvcrt.dll)
file(GLOB modules ${prefix}/bin/*)
foreach(module IN LISTS modules)
  execute_process(COMMAND ${OBJDUMP} -p ${module} OUTPUT_VARIABLE dump)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    if(NOT dll IN_LIST system AND NOT EXISTS ${prefix}/bin/${dll})
      message(FATAL_ERROR "${module} needs ${dll}, which the package lacks")
    endif()
  endforeach()
endforeach()

# The example as its comment tells a user to build and run it.
file(MAKE_DIRECTORY ${WORK}/host)
run_or_fail("compiling the host example" ${CC} -std=c11 -Wall -Werror -I ${prefix}/include/rtqrfnat
            -o ${WORK}/host/host.exe ${prefix}/examples/windows-host/host.c)
execute_process(COMMAND ${RUN} ${WORK}/host/host.exe ${prefix}/bin ${WORK}/host/records.txt
                WORKING_DIRECTORY ${WORK}/host
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
string(REPLACE "\r\n" "\n" out "${out}")
string(CONCAT expected_out
  "OPEN OUTPUT                  00\n"
  "WRITE \"AB\"                   00\n"
  "WRITE \"CD   \"                00\n"
  "WRITE \"EF\" AFTER 2 LINES     00\n"
  "CLOSE                        00\n"
  "OPEN INPUT                   00\n"
  "READ                         00 \"AB\"\n"
  "READ                         00 \"CD\"\n"
  "READ                         00 \"\"\n"
  "READ                         00 \"EF\"\n"
  "READ                         10\n"
  "CLOSE                        00\n"
  "the file holds: AB<CR><LF>CD<CR><LF><LF>EF<CR><LF>\n")
if(NOT result EQUAL 0 OR NOT out STREQUAL expected_out)
  file(WRITE ${WORK}/host.out "${out}")
  message(FATAL_ERROR "host.exe: exit status ${result}; printed otherwise (see ${WORK}/host.out):\n${out}${err}")
endif()
file(READ ${WORK}/host/records.txt bytes HEX)
if(NOT bytes STREQUAL "41420d0a43440d0a0a45460d0a")
  message(FATAL_ERROR "the host's file holds ${bytes}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the package holds ${expected}; its host example runs")
