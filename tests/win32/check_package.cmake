# The Windows package as a user gets it: `cmake --install` of the build and
# the ZIP `cpack` makes hold the same files, exactly these, the ZIP in one
# folder named after the version, its modules stripped; the installed
# handler DLL still exports _IO_Init alone; no installed module needs a DLL
# that is neither the system's nor in bin/; the C host examples, compiled
# from the installed tree alone, in a folder of their own, load the DLL and
# run their OUTPUT and INPUT sessions under Wine; and the README's quick
# start for a host author, its commands read from the README, does the same.
#   -DBUILD=build dir -DRUN=wine-run -DCC=C compiler -DOBJDUMP=objdump
#   -DCPACK=cpack -DWORK=folder -DSOURCE=source dir -DVERSION=version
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
  LICENSE README-windows.txt
  bin/rtqls.exe bin/rtqrfnat.dll bin/rtqrlib.dll
  docs/host-guide.md docs/line-format.md docs/rtqls.md docs/statuses.md
  examples/windows-host/first-host.c examples/windows-host/host.c
  include/rtqrfnat/host/rtq_records.h include/rtqrfnat/rtqrlib/rtq_host.h
  lib/librtqrfnat.dll.a lib/librtqrlib.dll.a)
file(GLOB top RELATIVE ${WORK}/unzipped ${WORK}/unzipped/*)
if(NOT top STREQUAL "rtqrfnat-${VERSION}-win32")
  message(FATAL_ERROR "the ZIP holds '${top}' at its top, not the one folder rtqrfnat-${VERSION}-win32")
endif()
set(zipped ${WORK}/unzipped/${top})
foreach(tree ${prefix} ${zipped})
  file(GLOB_RECURSE files RELATIVE ${tree} ${tree}/*)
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

# The ZIP's modules carry no debugging information.
file(GLOB modules ${zipped}/bin/*)
foreach(module IN LISTS modules)
  execute_process(COMMAND ${OBJDUMP} -h ${module} OUTPUT_VARIABLE sections)
  if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${module} in the ZIP is not stripped")
  endif()
endforeach()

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

# The shortest host, as a host author gets it: first from the stripped ZIP,
# then through the README's quick start, each command as the README says it
# (the build itself already made: its `cmake --preset` line is not run).
set(first_out "OPEN   00\nWRITE  00\nWRITE  00\nCLOSE  00\nOPEN   00\nREAD   00 hello\n"
              "READ   00 from a host in C\nREAD   10\nCLOSE  00\n")
string(CONCAT first_out ${first_out})
function(expect_first_host what out result file)
  string(REPLACE "\r\n" "\n" out "${out}")
  file(READ ${file} bytes HEX)
  if(NOT result EQUAL 0 OR NOT out STREQUAL first_out
     OR NOT bytes STREQUAL "68656c6c6f0d0a66726f6d206120686f737420696e20430d0a")
    message(FATAL_ERROR "${what}: exit status ${result}, printed:\n${out}\nthe file holds ${bytes}")
  endif()
endfunction()
file(MAKE_DIRECTORY ${WORK}/zipped-host)
run_or_fail("compiling first-host.c from the ZIP" ${CC} -std=c11 -Wall -Werror -I ${zipped}/include/rtqrfnat
            -o ${WORK}/zipped-host/first-host.exe ${zipped}/examples/windows-host/first-host.c)
execute_process(COMMAND ${RUN} ${WORK}/zipped-host/first-host.exe ${zipped}/bin first.txt
                WORKING_DIRECTORY ${WORK}/zipped-host OUTPUT_VARIABLE out RESULT_VARIABLE result)
expect_first_host("first-host.exe on the ZIP's DLLs" "${out}" "${result}" ${WORK}/zipped-host/first.txt)

file(READ ${SOURCE}/README.md readme)
string(REGEX MATCH "\n## Quick start: a Windows host author\n([^#]*)" section "${readme}")
string(REGEX MATCHALL "\n    [^\n]+" commands "${CMAKE_MATCH_1}")
if(NOT commands)
  message(FATAL_ERROR "the README has no commands for a host author")
endif()
file(MAKE_DIRECTORY ${WORK}/quick)
set(ran "")
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  if(command MATCHES "^cmake --preset ")
    continue()
  endif()
  string(REPLACE "build/win32/wine-run" "@RUN@" command "${command}")
  string(REPLACE "build/win32" "${BUILD}" command "${command}")
  string(REPLACE "@RUN@" "${RUN}" command "${command}")
  execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY ${WORK}/quick
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  string(APPEND ran "${command}\n")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the README's host quick start: '${command}' failed (${result}):\n${out}${err}")
  endif()
endforeach()
if(NOT ran MATCHES "cmake --install" OR NOT ran MATCHES "first-host.exe P/bin")
  message(FATAL_ERROR "the README's host quick start no longer installs and runs first-host:\n${ran}")
endif()
expect_first_host("the README's quick start (${ran})" "${out}" "${result}" ${WORK}/quick/first.txt)

file(REMOVE_RECURSE ${WORK})
message(STATUS "the package holds ${expected}; its host examples and the README's quick start run")
