# The vendor SDK loader: finds, checks and loads MvPellora.dll (natively libMvPellora.so, named by
# VORNEL_MVPELLORA_LIBRARY or beside the executable). The provider plug-in links it.
add_library(MorvaneSdkLoader STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ApiConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMvPelloraApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadHapticsApi.cpp)
if(WIN32)
  target_sources(MorvaneSdkLoader PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CMvPelloraApiWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdkLocatorWindows.cpp)
else()
  target_sources(MorvaneSdkLoader PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CMvPelloraApiPosix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdkLocatorPosix.cpp)
  target_link_libraries(MorvaneSdkLoader PUBLIC ${CMAKE_DL_LIBS})
endif()
target_link_libraries(MorvaneSdkLoader PUBLIC MorvaneSdk PRIVATE vornel_warnings)
