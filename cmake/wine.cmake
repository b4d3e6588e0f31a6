# Windows programs of the cross build run under Wine through a wrapper that
# owns the build's Wine prefix and starts Wine safely on first use; ctest and
# test discovery both go through it, and so may a person:
#   build/win32/wine-run build/win32/bin/rtqls.exe ...
find_program(RTQ_WINE wine REQUIRED)
find_program(RTQ_WINESERVER wineserver REQUIRED)
set(RTQ_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# Start Wine now, once, rather than in the first program the build runs
# (test discovery): making a new prefix takes tens of seconds. Everything
# goes to the log, so nothing Wine leaves running holds a pipe of ours.
execute_process(COMMAND sh -c "'${CMAKE_BINARY_DIR}/wine-run' cmd /c exit >>'${RTQ_WINEPREFIX}.log' 2>&1 </dev/null"
                RESULT_VARIABLE _rtq_wine_started)
if(NOT _rtq_wine_started EQUAL 0)
  message(WARNING "Wine did not start (see ${RTQ_WINEPREFIX}.log): the tests cannot run")
endif()
