# CLI11 (Debian's libcli11-dev) for the cross-build (cmake/mingw-w64.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/debian_headers.cmake)
if(NOT TARGET CLI11::CLI11)
  talwen_debian_headers(CLI dir)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${dir})
endif()
set(CLI11_FOUND TRUE)
