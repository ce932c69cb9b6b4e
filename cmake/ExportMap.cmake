# On ELF only the exports may leave a shared object, as dllexport alone decides on Windows: the
# names listed as X(Name) in a header become the linker's version script for the target.
# The script is rewritten only when its text changes, so configuring again relinks nothing.
function(vornel_export_map target header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(READ ${header} _names)
  string(REGEX MATCHALL "X\\([A-Z][A-Za-z]+\\)" _names "${_names}")
  list(TRANSFORM _names REPLACE "X\\((.+)\\)" "\\1")
  string(JOIN "; " _names ${_names})
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${_script} CONTENT "{\n  global: ${_names};\n  local: *;\n};\n" @ONLY)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${_script})
  target_link_options(${target} PRIVATE -Wl,--version-script=${_script})
endfunction()
