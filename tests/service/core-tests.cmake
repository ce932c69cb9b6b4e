# The backend's core through its own interface, on the real engine library.
vornel_test_folder(_materials ${PROJECT_SOURCE_DIR}/tests/engine/materials/fixtures)
vornel_test_folder(_devices ${PROJECT_SOURCE_DIR}/bench/devices)
vornel_test_folder(_profiles ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)
vornel_add_test(NAME service_core_tests
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ServiceTestSupport.cpp
                        ${CMAKE_CURRENT_SOURCE_DIR}/CommandRecordsTest.cpp
                        ${CMAKE_CURRENT_SOURCE_DIR}/CommandProtocolTest.cpp
                        ${CMAKE_CURRENT_SOURCE_DIR}/ProfileConfigTest.cpp
                        ${CMAKE_CURRENT_SOURCE_DIR}/ProfileFolderTest.cpp
                        ${CMAKE_CURRENT_SOURCE_DIR}/EngineEffectTest.cpp
                LIBS VornelServiceCore)
if(NOT WIN32)
  # Natively the program's operator new serves the engine library too: allocation failures can be
  # planted anywhere in a call.
  target_sources(service_core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/GameTableAllocationPosixTest.cpp
                                            ${PROJECT_SOURCE_DIR}/tests/support/AllocationFailure.cpp)
endif()
target_compile_definitions(service_core_tests PRIVATE
  VORNEL_MATERIAL_FIXTURES="${_materials}"
  VORNEL_DEVICE_FIXTURES="${_devices}"
  VORNEL_SERVICE_FIXTURES="${_profiles}")
