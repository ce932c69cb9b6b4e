# The Windows output folder: the deliverables and the runtime DLLs they share, nothing else.
# vornel_deliverable(target) marks a target as part of it.
function(vornel_deliverable target)
  install(TARGETS ${target} RUNTIME DESTINATION . LIBRARY DESTINATION . ARCHIVE DESTINATION sdk/lib)
endfunction()
if(WIN32)
  install(FILES ${VORNEL_RUNTIME_DLLS} DESTINATION .)
  # "cmake --install --strip" strips our targets only; the MinGW runtime DLLs come with their
  # debug information (some 20 MB), so they are stripped here in the same pass.
  foreach(dll IN LISTS VORNEL_RUNTIME_DLLS)
    get_filename_component(_name "${dll}" NAME)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_name}\"
                      RESULT_VARIABLE _stripped)
      if(_stripped)
        message(FATAL_ERROR \"could not strip ${_name}\")
      endif()
    endif()")
  endforeach()
  # Every DLL the deliverables import must be in the folder or part of Windows.
  add_test(NAME output_folder_dlls
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-dlls.sh ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  # The installed folder: stripped, and a program builds against its sdk/ alone and runs beside its DLLs.
  add_test(NAME installed_folder
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-installed.sh ${CMAKE_BINARY_DIR} ${CMAKE_CXX_COMPILER}
                   ${CMAKE_OBJDUMP} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(installed_folder PROPERTIES TIMEOUT 300)
endif()
