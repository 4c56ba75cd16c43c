# nlohmann-json (Debian's nlohmann-json3-dev) for the cross-build (cmake/mingw-w64.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/debian_headers.cmake)
if(NOT TARGET nlohmann_json::nlohmann_json)
  talwen_debian_headers(nlohmann dir)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${dir})
endif()
set(nlohmann_json_FOUND TRUE)
