# Tests of the program's pieces (ring reading, listener, frame loop, pilot menu, generators) over
# fakes of the core and the provider (ProgramFakes.cpp); the Win32 pieces under Wine too.
set(_program_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/ConsoleLinesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineMutexTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameTimerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneratorsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListenedSignalTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListenerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PilotMenuTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTextsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramFakes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RingReaderTest.cpp)
set(_program_test_lock "")
if(WIN32)
  # The shared-memory tests use the machine-wide ring names.
  list(APPEND _program_test_sources ${CMAKE_CURRENT_LIST_DIR}/BackendProcess.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/SharedRingWindowsTest.cpp)
  set(_program_test_lock vornel_processes)
endif()
vornel_add_test(NAME program_tests SOURCES ${_program_test_sources}
                LIBS VornelProgramCore RingProducerCore Vossa vornel_json RESOURCE_LOCK ${_program_test_lock})
vornel_test_folder(_programFixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures)
target_compile_definitions(program_tests PRIVATE VORNEL_PROGRAM_FIXTURES="${_programFixtures}")
if(WIN32)
  add_dependencies(program_tests RingProducer)
endif()

# The generator on the real core and engine: the profiles it writes are loaded and played back.
if(TARGET VornelServiceCore)
  vornel_add_test(NAME generated_profile_tests
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServiceTestSupport.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/GeneratedProfilesTest.cpp
                  LIBS VornelProgramCore VornelServiceCore RingProducerCore Vossa vornel_json)
  target_compile_definitions(generated_profile_tests PRIVATE
    VORNEL_MATERIAL_FIXTURES="${_materials}" VORNEL_DEVICE_FIXTURES="${_devices}")
endif()

# The program itself: its imports, and end to end under Wine with the simulated SDK. Each run uses
# the machine-wide ring names and "VornelLaunched", the SDK's registry keys, and the terminator.
if(TARGET Vornel)
  add_test(NAME program_imports
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check-program-imports.sh
                   $<TARGET_FILE:Vornel> $<TARGET_FILE:Vossa> $<TARGET_FILE:Pellora.MorvaneProvider>)
endif()
if(TARGET Vornel AND TARGET MvPelloraCapture AND TARGET MvPelloraSim)
  vornel_test_folder(_simulatedSdk ${MVPELLORA_SIM_DIR})
  vornel_add_test(NAME program_end_to_end_tests
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackendProcess.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/VornelEndToEndWindowsTest.cpp
                  LIBS VornelProgramCore MvPelloraCapture vornel_json
                  RESOURCE_LOCK vornel_processes mvpellora_registry)
  target_compile_definitions(program_end_to_end_tests PRIVATE
    VORNEL_PROGRAM_FIXTURES="${_programFixtures}" VORNEL_SIMULATED_SDK_DIR="${_simulatedSdk}")
  add_dependencies(program_end_to_end_tests Vornel VornelKiller RingProducer MvPelloraSim)
endif()

# Storm and soak of the running program (short forms; scripts/chain-soak.sh runs the long ones).
if(TARGET Vornel AND TARGET MvPelloraSim AND TARGET ChainSupport)
  vornel_add_test(NAME chain_robustness_tests
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChainRobustnessWindowsTest.cpp
                  LIBS ChainSupport VornelProgramCore
                  RESOURCE_LOCK "vornel_processes;mvpellora_registry")
  target_compile_definitions(chain_robustness_tests PRIVATE VORNEL_SIMULATED_SDK_DIR="${_simulatedSdk}")
  add_dependencies(chain_robustness_tests Vornel VornelKiller MvPelloraSim)
endif()
