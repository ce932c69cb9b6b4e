# The provider's core over the real engine, with an in-test SDK (stress/) in place of the loader.
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/stress)
set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
vornel_add_test(NAME provider_tests
  SOURCES ${_dir}/BodyPartIdsTest.cpp ${_dir}/ProviderExportsTest.cpp ${_dir}/ProviderUnloadTest.cpp
  LIBS MorvaneProviderCore ProviderTestSdk Vossa vornel_json)

# The built plug-in: its exports by name, and its imports from the engine.
if(TARGET Pellora.MorvaneProvider)
  vornel_add_test(NAME provider_library_tests SOURCES ${_dir}/ProviderLibraryTest.cpp LIBS MorvaneSdk ${CMAKE_DL_LIBS})
  target_compile_definitions(provider_library_tests PRIVATE
    PROVIDER_LIBRARY_FILE="$<TARGET_FILE_NAME:Pellora.MorvaneProvider>"
    PROVIDER_LIBRARY_PATH="$<TARGET_FILE:Pellora.MorvaneProvider>")
  add_dependencies(provider_library_tests Pellora.MorvaneProvider)
  add_test(NAME provider_engine_imports
           COMMAND bash ${_dir}/check-provider-imports.sh $<TARGET_FILE:Pellora.MorvaneProvider> $<TARGET_FILE:Vossa>)
endif()
