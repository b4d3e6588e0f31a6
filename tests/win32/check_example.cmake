# An example script through rtqls.exe under Wine prints exactly its
# .expected file.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${RUN} ${RTQLS} run --dir ${WORK} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
file(READ ${dir}/${name}.expected expected)
file(REMOVE_RECURSE ${WORK})
if(NOT out STREQUAL expected)
  file(WRITE ${WORK}.out "${out}")
  message(FATAL_ERROR "rtqls run ${SCRIPT} printed otherwise (see ${WORK}.out); status ${result}; ${err}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "rtqls run ${SCRIPT}: exit status ${result}; ${err}")
endif()
