# The provider plug-in. Its portable core (registry, globals, the exports' bodies) is an OBJECT
# library: linked as objects, every export reaches the shared library and the tests alike, while
# the tests supply their own LoadHapticsApi in place of the loader's.
add_library(MorvaneProviderCore OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/BodyPartIds.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DeviceManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ProviderExports.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ProviderGlobals.cpp)
target_compile_definitions(MorvaneProviderCore PUBLIC MORVANE_PROVIDER_BUILDING)
target_link_libraries(MorvaneProviderCore PUBLIC MorvaneSdk Vossa PRIVATE vornel_json vornel_warnings)
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Unique symbols (the JSON library has some) would keep the shared object loaded after its last
  # dlclose, and with it the globals that unloading must release.
  target_compile_options(MorvaneProviderCore PRIVATE -fno-gnu-unique)
endif()

# The plug-in itself, once the SDK loader exists: the core over the loader, importing the engine's
# exports from Vossa at load time.
if(TARGET MorvaneSdkLoader)
  add_library(Pellora.MorvaneProvider SHARED)
  set_target_properties(Pellora.MorvaneProvider PROPERTIES PREFIX "")
  target_link_libraries(Pellora.MorvaneProvider PRIVATE MorvaneProviderCore MorvaneSdkLoader Vossa vornel_warnings)
  if(WIN32)
    target_sources(Pellora.MorvaneProvider PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/DllMain.cpp)
  else()
    vornel_export_map(Pellora.MorvaneProvider ${CMAKE_CURRENT_SOURCE_DIR}/ProviderExportNames.h)
  endif()
  vornel_deliverable(Pellora.MorvaneProvider)
endif()
