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

# The plug-in over the simulated SDK, found by the real loader (Windows: the registry value
# "InstallDir", so the lock; natively: the library's path in the environment).
if(TARGET Pellora.MorvaneProvider AND TARGET MvPelloraSim)
  if(WIN32)
    set(_drive "Z:")
  else()
    set(_drive "")
  endif()
  add_executable(provider_unload_host ${_dir}/ProviderUnloadHost.cpp)
  target_link_libraries(provider_unload_host PRIVATE Vossa vornel_warnings ${CMAKE_DL_LIBS})

  set(_sources ${_dir}/ProviderSdkTest.cpp)
  if(WIN32)
    list(APPEND _sources ${_dir}/InstallDirRegistry.cpp)
  endif()
  vornel_test_folder(_materials ${PROJECT_SOURCE_DIR}/tests/engine/materials/fixtures)
  vornel_add_test(NAME provider_sdk_tests SOURCES ${_sources}
    LIBS Pellora.MorvaneProvider Vossa MorvaneSdk MvPelloraSimControl MvPelloraTestSupport vornel_json
    RESOURCE_LOCK mvpellora_registry)
  mvpellora_sim_test(provider_sdk_tests)
  target_compile_definitions(provider_sdk_tests PRIVATE
    VORNEL_MATERIAL_FIXTURES="${_materials}"
    PROVIDER_UNLOAD_HOST="${_drive}$<TARGET_FILE:provider_unload_host>"
    PROVIDER_LIBRARY_PATH="${_drive}$<TARGET_FILE:Pellora.MorvaneProvider>")
  add_dependencies(provider_sdk_tests provider_unload_host)
endif()

# Allocation failures while reports are recorded, in a program of its own: its operator new is
# replaced. Natively only, where the program's operator new serves every library.
if(NOT WIN32)
  vornel_add_test(NAME provider_allocation_tests
    SOURCES ${_dir}/ReportAllocationPosixTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/AllocationFailure.cpp
    LIBS MorvaneProviderCore ProviderTestSdk Vossa vornel_json)
endif()
