# The backend's portable core: command records and name tables, the game profile loader, the
# command protocol, the queue of materials to play and the table of engine calls.
add_library(VornelServiceCore STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CommandProtocol.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/EngineCalls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GameProfileLoader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HapticCommand.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/NameTables.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PendingEvents.cpp)
target_include_directories(VornelServiceCore PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(VornelServiceCore PUBLIC VornelCommandTypes Vossa vornel_json PRIVATE vornel_warnings)
