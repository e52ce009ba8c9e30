# The version text every program shows, from the project version and the build number of the
# top-level CMakeLists.txt. Targets that show it link vantrel_version and include
# "vantrel_version.h".
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantrel_version.h.in
               ${PROJECT_BINARY_DIR}/generated/vantrel_version.h @ONLY)
add_library(vantrel_version INTERFACE)
target_include_directories(vantrel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# The package version: the project version, plus the revision `git describe` names when the
# sources are a repository, so that two builds of one version differ.
set(VANTREL_PACKAGE_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE described ERROR_QUIET)
  if(described EQUAL 0 AND NOT revision STREQUAL "")
    # A Debian version allows letters, digits and ".+~" after its first digit; a "-" would
    # start a Debian revision.
    string(REGEX REPLACE "[^A-Za-z0-9.+~]" "." revision "${revision}")
    string(APPEND VANTREL_PACKAGE_VERSION "+git.${revision}")
  endif()
endif()
