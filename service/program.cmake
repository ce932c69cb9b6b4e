# The backend program around the core: command ring and listener, frame loop, pilot menu and
# profile folder generators (VornelProgramCore, portable with a few Win32 files), and the Vornel
# executable itself. VornelProgramCore calls the core (ExecuteCommand, PlayPendingEvents,
# Engine()) and Provider(); the program links the real ones, unit tests fakes. The verb table is
# always the real one (VornelCommandTypes).
set(_program_sources
  BackendEngine.cpp ConsoleLines.cpp DebugLoop.cpp DebugLoopGenerators.cpp FrameTimer.cpp ListenedSignal.cpp
  ProfileFiles.cpp ProfileTexts.cpp RingReader.cpp)
if(WIN32)
  list(APPEND _program_sources
    CIridelicData.cpp EveryoneSecurity.cpp ProfileFilesWin32.cpp SharedMemoryChannel.cpp
    ThreadPriorityWin32.cpp ToWide.cpp)
else()
  list(APPEND _program_sources ProfileFilesPosix.cpp ThreadPriorityPosix.cpp)
endif()
add_library(VornelProgramCore STATIC ${_program_sources})
target_include_directories(VornelProgramCore PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(VornelProgramCore PUBLIC VornelCommandTypes Vossa vornel_json PRIVATE vornel_warnings)
if(WIN32)
  target_compile_definitions(VornelProgramCore PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
  target_link_libraries(VornelProgramCore PUBLIC advapi32)
endif()

# The program needs the core and the provider plug-in; until both exist it is not built.
if(WIN32 AND TARGET Pellora.MorvaneProvider AND TARGET VornelServiceCore)
  enable_language(RC)
  add_executable(Vornel main.cpp ProviderCallsDefault.cpp Vornel.rc)
  target_link_libraries(Vornel PRIVATE VornelProgramCore VornelServiceCore Pellora.MorvaneProvider Vossa
                                       vornel_warnings)
  set_source_files_properties(Vornel.rc PROPERTIES OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Vornel.manifest)
  vornel_deliverable(Vornel)
endif()
