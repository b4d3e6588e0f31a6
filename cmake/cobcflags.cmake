# The flags cobc needs to compile a program against the bridge, said once:
# the pkg-config file's `cobcflags` and the `rtqcobc` wrapper are both made
# from RTQ_COBCFLAGS, in which ${libdir} and ${includedir} are variables of
# each (pkg-config's own, the wrapper's shell). `-include` declares rtqfh in
# every program of a source, also when the first program has no file (cobc
# then declares it for none of them); it is joined to its path so that the
# flags stay whole when a shell splits pkg-config's answer into words.
set(RTQ_COBCFLAGS "-fcallfh=rtqfh -A -include\${includedir}/bridge/rtqfh_cobc.h -L\${libdir} -lrtqfh -Q -Wl,-rpath,\${libdir}")

# rtq_write_rtqcobc(FILE LIBDIR INCLUDEDIR): a wrapper for one bridge; the
# two folders may name the shell variable ${prefix}, the folder above the
# one the wrapper stands in.
function(rtq_write_rtqcobc file libdir includedir)
  set(RTQ_WRAP_LIBDIR "${libdir}")
  set(RTQ_WRAP_INCLUDEDIR "${includedir}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/rtqcobc.in ${file} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endfunction()
