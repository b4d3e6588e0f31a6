# The shipped handler DLL exports _IO_Init alone, and imports only the four
# host services from rtqrlib.dll besides the system's own KERNEL32 and msvcrt.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" exports "${table}")
list(TRANSFORM exports REPLACE "^\\[ *[0-9]+\\] " "")
if(NOT exports STREQUAL "_IO_Init")
  message(FATAL_ERROR "exports: '${exports}', expected _IO_Init alone")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
list(SORT dlls)
if(NOT dlls STREQUAL "DLL Name: KERNEL32.dll;DLL Name: msvcrt.dll;DLL Name: rtqrlib.dll")
  message(FATAL_ERROR "imports from: '${dlls}'")
endif()

# The names imported from rtqrlib.dll: the lines of its block.
string(REGEX MATCH "DLL Name: rtqrlib.dll\n[^\n]*\n(([^\n]+\n)*)" block "${dump}")
string(REGEX MATCHALL "[0-9a-f]+[ \t]+[0-9]+[ \t]+[^ \t\n]+" rows "${CMAKE_MATCH_1}")
set(names)
foreach(row IN LISTS rows)
  string(REGEX REPLACE ".*[ \t]" "" name "${row}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
if(NOT names STREQUAL "_rtqCallUseProc;_rtqGenericClose;rtqDebugStartMsg;threadStorage")
  message(FATAL_ERROR "imports from rtqrlib.dll: '${names}'")
endif()
message(STATUS "${DLL}: exports _IO_Init; imports ${names} from rtqrlib.dll")
