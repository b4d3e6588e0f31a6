# The settings every library of the product shares, said once.
#
# rtq_hidden(target): only what the code marks for export leaves the library.
# rtq_handler_code(target): code that ends up in the handler library: hidden
#   like the rest, and built without exceptions or run-time type information,
#   since nothing may be thrown across its plain C surface and it must not
#   need the C++ run-time library; in a debug build, with the stream's checks.
function(rtq_hidden target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(rtq_handler_code target)
  rtq_hidden(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  # A debug build stops where the stream's buffer would overflow.
  target_compile_definitions(${target} PRIVATE $<$<CONFIG:Debug>:RTQ_STREAM_CHECKS>)
endfunction()
