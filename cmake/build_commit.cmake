# Writes OUT (a header defining TALWEN_BUILD_COMMIT) from the git checkout in
# SOURCE_DIR, rewriting it only when the commit changed, so that a new commit
# recompiles one file. Run at every build (see src/CMakeLists.txt).
set(commit "unknown")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND head)
    set(commit "${head}")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" diff --quiet HEAD --
                    RESULT_VARIABLE dirty ERROR_QUIET)
    if(dirty)
      set(commit "${commit}+")
    endif()
  endif()
elseif(DEFINED ENV{TALWEN_COMMIT})
  set(commit "$ENV{TALWEN_COMMIT}")
endif()
set(text "#pragma once\n#define TALWEN_BUILD_COMMIT \"${commit}\"\n")
file(WRITE "${OUT}.new" "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.new" "${OUT}")
file(REMOVE "${OUT}.new")
