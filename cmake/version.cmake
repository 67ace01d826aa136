# The version the programs print: the project version and, from a git checkout, the commit.
# Included from CMakeLists.txt it adds the target that keeps generated/lvn_commit.h current;
# run with -P it writes that header, touching it only when the commit changes, so that a new
# commit rebuilds one file.
if(CMAKE_SCRIPT_MODE_FILE)
  set(commit "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
              --match=NoTagsWanted
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(commit "")
    endif()
  endif()
  set(text "// Written by cmake/version.cmake.\n#define LVN_COMMIT \"${commit}\"\n")
  set(old "")
  if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
  endif()
  return()
endif()

set(LVN_COMMIT_HEADER ${CMAKE_BINARY_DIR}/generated/lvn_commit.h)
add_custom_target(lvn_commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${LVN_COMMIT_HEADER}
          -P ${CMAKE_SOURCE_DIR}/cmake/version.cmake
  BYPRODUCTS ${LVN_COMMIT_HEADER}
  COMMENT "Reading the commit"
  VERBATIM)
add_dependencies(lvncore lvn_commit)
target_include_directories(lvncore PRIVATE ${CMAKE_BINARY_DIR}/generated)
