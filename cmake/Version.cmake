# The version text every program shows, from the project version and the build number of the
# top-level CMakeLists.txt. Targets that show it link vantrel_version and include
# "vantrel_version.h".
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantrel_version.h.in
               ${PROJECT_BINARY_DIR}/generated/vantrel_version.h @ONLY)
add_library(vantrel_version INTERFACE)
target_include_directories(vantrel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# The package version comes from packaging/package-version.sh, which the package test also asks
# for the version of an earlier commit; see there for its form. CPack wants the epoch apart, and
# Debian leaves it out of file names.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/packaging/package-version.sh
                OUTPUT_VARIABLE VANTREL_PACKAGE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE versioned)
string(FIND "${VANTREL_PACKAGE_VERSION}" ":${PROJECT_VERSION}" at)
if(NOT versioned EQUAL 0 OR at LESS 1)
  message(FATAL_ERROR "packaging/package-version.sh gave '${VANTREL_PACKAGE_VERSION}' for project version ${PROJECT_VERSION}")
endif()
string(REGEX MATCH "^([0-9]+):(.*)$" matched "${VANTREL_PACKAGE_VERSION}")
set(VANTREL_PACKAGE_EPOCH ${CMAKE_MATCH_1})
set(VANTREL_PACKAGE_UPSTREAM_VERSION ${CMAKE_MATCH_2})
