# rtqls check, convert and the verb trace on Windows, one Wine process a
# step: convert writes CR LF lines through a temporary file renamed over
# OUT; a refused conversion leaves no OUT and no temporary file; what
# convert wrote checks clean; and with RTQ_TRACE set a read leaves one whole
# line per verb, with the process and thread ids of Windows.
#   -DRUN=wine-run -DRTQLS=rtqls.exe -DWORK=folder
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")

function(run_rtqls expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${RTQ_ENV} ${RUN} ${RTQLS} ${ARGN}
                  WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT "${result}" STREQUAL "${expected}")
    set(failures "${failures}\n  rtqls ${ARGN}: exit status ${result}, expected ${expected}: ${err}" PARENT_SCOPE)
  endif()
endfunction()

file(WRITE ${WORK}/in.txt "AB  \r\nCD\nEFGHIJ\n")
run_rtqls(0 convert --record-length 6 in.txt out.txt)
file(READ ${WORK}/out.txt bytes HEX)
if(NOT bytes STREQUAL "41420d0a43440d0a45464748494a0d0a")
  string(APPEND failures "\n  convert: out.txt holds ${bytes}")
endif()
run_rtqls(0 check --record-length 6 out.txt)
run_rtqls(1 check --record-length 5 out.txt)

file(WRITE ${WORK}/old.txt "old")
run_rtqls(1 convert --record-length 5 in.txt old.txt)
file(READ ${WORK}/old.txt old)
file(GLOB left ${WORK}/.*rtqls-*)
if(NOT old STREQUAL "old" OR left)
  string(APPEND failures "\n  refused convert: old.txt holds '${old}', left behind: '${left}'")
endif()

set(RTQ_ENV RTQ_TRACE=trace.log)
run_rtqls(0 read --record-length 6 out.txt)
file(STRINGS ${WORK}/trace.log lines)
set(verbs "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9-]+T[0-9:.]+Z [0-9]+ [0-9]+ ([A-Z]+) [A-Z-]+ [0-9-]+ [0-9-]+ ([0-9][0-9]) (USE|-) out.txt$")
    string(APPEND failures "\n  trace: a line out of shape: '${line}'")
  endif()
  list(APPEND verbs "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
endforeach()
if(NOT verbs STREQUAL "OPEN00;READ00;READ00;READ00;READ10;CLOSE00")
  string(APPEND failures "\n  trace: verbs and statuses ${verbs}")
endif()

if(failures)
  message(FATAL_ERROR "rtqls check, convert and trace on Windows:${failures}")
endif()
