# The provider's core over the real engine, with an in-test SDK (stress/) in place of the loader.
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/stress)
set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
vornel_add_test(NAME provider_tests
  SOURCES ${_dir}/BodyPartIdsTest.cpp ${_dir}/ProviderExportsTest.cpp ${_dir}/ProviderUnloadTest.cpp
  LIBS MorvaneProviderCore ProviderTestSdk Vossa vornel_json)
