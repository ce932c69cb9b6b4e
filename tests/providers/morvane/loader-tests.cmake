# The SDK loader against the simulated SDK and its variants. Under Wine the tests write the SDK's
# registry values, hence the lock.
if(WIN32)
  set(_library_file MvPellora.dll)
  set(_exe_suffix .exe)
else()
  set(_library_file libMvPellora.so)
  set(_exe_suffix "")
endif()
vornel_test_folder(_sim ${MVPELLORA_SIM_DIR})
vornel_test_folder(_variants ${MVPELLORA_SIM_VARIANTS_DIR})

add_executable(loader_host ${CMAKE_CURRENT_LIST_DIR}/LoaderHost.cpp)
target_link_libraries(loader_host PRIVATE MorvaneSdkLoader MvPelloraSimControl vornel_warnings)

set(_sources ${CMAKE_CURRENT_LIST_DIR}/LoaderTest.cpp)
if(WIN32)
  list(APPEND _sources ${CMAKE_CURRENT_LIST_DIR}/LoaderWindowsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/InstallDirRegistry.cpp)
else()
  list(APPEND _sources ${CMAKE_CURRENT_LIST_DIR}/LoaderPosixTest.cpp)
endif()
vornel_add_test(NAME loader_tests SOURCES ${_sources}
  LIBS MorvaneSdkLoader MvPelloraSimControl MvPelloraTestSupport
  RESOURCE_LOCK mvpellora_registry)
target_compile_definitions(loader_tests PRIVATE
  MVSIM_LIBRARY_FILE="${_library_file}"
  MVSIM_DEFAULT_FOLDER="${_sim}"
  MVSIM_VARIANTS_FOLDER="${_variants}"
  MVSIM_EXE_SUFFIX="${_exe_suffix}")
get_property(_sdks GLOBAL PROPERTY MVPELLORA_SIM_TARGETS)
add_dependencies(loader_tests loader_host ${_sdks})
