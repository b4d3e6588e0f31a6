# rtqls.exe's own dealings with Windows, one Wine process a case: standard
# input read through its handle and the report written untranslated, a file
# shown while the handler still holds it open for writing, a missing file
# and a directory told apart, a hex dump long enough to read ahead at an
# offset and go on in order, and a run's temporary folder gone at its end.
#   -DRUN=wine-run -DRTQLS=rtqls.exe -DWORK=folder -DPREFIX=wine prefix
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder)
set(failures "")

# One case: rtqls ARGS with standard input from the file IN (or empty), must
# end with EXIT and print exactly OUT on standard output; ERR, when given,
# must occur in its standard error.
function(rtqls_case name)
  cmake_parse_arguments(C "" "IN;EXIT;OUT;ERR" "ARGS" ${ARGN})
  if(NOT C_IN)
    set(C_IN ${WORK}/empty)
    file(WRITE ${C_IN} "")
  endif()
  execute_process(COMMAND ${RUN} ${RTQLS} ${C_ARGS} WORKING_DIRECTORY ${WORK} INPUT_FILE ${C_IN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  set(problem "")
  if(NOT "${result}" STREQUAL "${C_EXIT}")
    string(APPEND problem " exit status ${result}, expected ${C_EXIT};")
  endif()
  if(NOT "${out}" STREQUAL "${C_OUT}")
    file(WRITE ${WORK}/${name}.out "${out}")
    string(APPEND problem " standard output differs (see ${WORK}/${name}.out);")
  endif()
  if(C_ERR)
    string(FIND "${err}" "${C_ERR}" at)
    if(at EQUAL -1)
      string(APPEND problem " standard error lacks '${C_ERR}': ${err};")
    endif()
  endif()
  if(problem)
    set(failures "${failures}\n  ${name}:${problem}" PARENT_SCOPE)
  endif()
endfunction()

# write: two lines from standard input; the second's trailing spaces go.
file(WRITE ${WORK}/lines "AB\nCD  \n")
rtqls_case(write ARGS write w.txt IN ${WORK}/lines EXIT 0 OUT "")
file(READ ${WORK}/w.txt bytes HEX)
if(NOT bytes STREQUAL "41420d0a43440d0a")
  string(APPEND failures "\n  write: the file holds ${bytes}, not 41420d0a43440d0a")
endif()

# read: LF alone on standard output, no CR added by the C library.
rtqls_case(read ARGS read w.txt EXIT 0 OUT "AB\nCD\n")

# A script whose DUMP looks at a file the handler has open for writing, and
# at names that are no file or a folder; run in a temporary folder of its
# own, which must be gone afterwards.
file(WRITE ${WORK}/s.rtq [[
SELECT F ASSIGN TO "x.txt".
OPEN OUTPUT F.
WRITE F FROM "HI".
DUMP F.
CLOSE F.
DUMP F.
DUMP "absent.txt".
]])
file(GLOB before LIST_DIRECTORIES true ${PREFIX}/drive_c/users/*/Temp/rtqls-*)
rtqls_case(run ARGS run ${WORK}/s.rtq EXIT 0 OUT [[
SELECT F ASSIGN TO "x.txt".
OPEN OUTPUT F.      00
WRITE F FROM "HI".  00
DUMP F.             0 bytes
CLOSE F.            00
DUMP F.             4 bytes
    48 49 0D 0A  HI<CR><LF>
DUMP "absent.txt".  no such file
]])
file(GLOB after LIST_DIRECTORIES true ${PREFIX}/drive_c/users/*/Temp/rtqls-*)
if(NOT before STREQUAL after)
  string(APPEND failures "\n  run: its temporary folder stayed (${after})")
endif()

rtqls_case(folder ARGS dump folder EXIT 1 OUT "" ERR "cannot read 'folder': Is a directory")

# convert judges OUT by what its handle is: the NUL device and a folder are
# refused and left as they are; the exit rule holds here too.
rtqls_case(convert_nul ARGS convert w.txt NUL EXIT 1 OUT "" ERR "'NUL' is a device; convert replaces only a regular file")
rtqls_case(convert_folder ARGS convert w.txt folder EXIT 1 OUT "" ERR "'folder' is a directory")
if(NOT IS_DIRECTORY ${WORK}/folder)
  string(APPEND failures "\n  convert_folder: the folder is gone")
endif()
rtqls_case(convert_absent ARGS convert absent.txt c.txt EXIT 1 OUT "")
rtqls_case(version ARGS --version EXIT 0 OUT "rtqls ${VERSION}\n")

# More than the megabyte a hex dump holds back before it reads ahead for
# the width: every line must come out once, in order.
string(REPEAT "0123456789abcde\n" 256 block)
string(REPEAT "${block}" 320 big)
file(WRITE ${WORK}/big.txt "${big}")
set(line "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 0A  0123456789abcde<LF>\n")
string(REPEAT "${line}" 256 lines)
string(REPEAT "${lines}" 320 shown)
rtqls_case(hex ARGS dump --hex big.txt EXIT 0 OUT "${shown}")

# The handler DLL missing beside rtqrlib.dll: a message naming what could
# not be loaded and exit status 1, for every command that needs it (an
# exception thrown inside rtqrlib.dll would end the process instead).
get_filename_component(bin ${RTQLS} DIRECTORY)
file(MAKE_DIRECTORY ${WORK}/nohandler)
file(COPY ${RTQLS} ${bin}/rtqrlib.dll DESTINATION ${WORK}/nohandler)
get_filename_component(exe ${RTQLS} NAME)
foreach(args "read;w.txt" "write;n.txt" "run;script.rtq")
  list(GET args 0 command)
  execute_process(COMMAND ${RUN} ${WORK}/nohandler/${exe} ${args} WORKING_DIRECTORY ${WORK}
                  INPUT_FILE ${WORK}/empty OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  string(FIND "${err}" "rtqls ${command}: " said)
  string(FIND "${err}" "rtqrfnat" named)
  if(NOT result STREQUAL "1" OR said EQUAL -1 OR named EQUAL -1)
    string(APPEND failures "\n  no handler, ${command}: exit status ${result}, standard error: ${err}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "rtqls.exe:${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
