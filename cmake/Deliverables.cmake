# The Windows output folder: the deliverables and the runtime DLLs they share, nothing else.
# vornel_deliverable(target) marks a target as part of it.
function(vornel_deliverable target)
  install(TARGETS ${target} RUNTIME DESTINATION . LIBRARY DESTINATION . ARCHIVE DESTINATION sdk/lib)
endfunction()
if(WIN32)
  install(FILES ${VORNEL_RUNTIME_DLLS} DESTINATION .)
  # Every DLL the deliverables import must be in the folder or part of Windows.
  add_test(NAME output_folder_dlls
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-dlls.sh ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()
