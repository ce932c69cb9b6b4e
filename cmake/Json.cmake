# nlohmann-json is header-only. The MinGW build must never see the host's /usr/include, so it gets a
# folder that holds only nlohmann/.
find_path(VORNEL_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_json_inc ${CMAKE_BINARY_DIR}/deps/include)
file(COPY ${VORNEL_NLOHMANN_DIR}/nlohmann DESTINATION ${_json_inc})
add_library(vornel_json INTERFACE)
target_include_directories(vornel_json SYSTEM INTERFACE ${_json_inc})
