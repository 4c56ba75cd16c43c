# The headers of one of Debian's header-only libraries (/usr/include/NAME) in
# a folder of their own, for a cross-build that must not see the rest of
# /usr/include (the C library of Linux).
function(talwen_debian_headers name out)
  set(dir ${CMAKE_BINARY_DIR}/debian-headers)
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${dir}/${name})
    file(CREATE_LINK /usr/include/${name} ${dir}/${name} SYMBOLIC)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
