# The SDK loader against the simulated SDK and its variants. Under Wine the tests write the SDK's
# registry values, hence the lock.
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
mvpellora_sim_test(loader_tests)
add_dependencies(loader_tests loader_host)
