# A tree without a sanitizer (the release tree of the package, the demo and the benchmarks) is
# built with Debian's hardening flags, as dpkg-buildflags gives them to every Debian package:
# fortified string and memory functions, stack protector, format checks, read-only relocations
# bound at start-up. The programs parse HTTP, MQTT and Modbus from the network. Applied here
# rather than by one script, so that every script building the tree gets the same flags and none
# rebuilds it for another. Sanitized trees keep their own instrumentation, which these flags
# would only disturb (fortified calls hide accesses from ASan).
if(NOT VANTREL_SANITIZE STREQUAL "" OR VANTREL_LIBFUZZER)
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
# hardening=+all adds bindnow to Debian's defaults; --as-needed keeps libraries that a program
# only links through a shared static library (libpq in vantreld) out of its dependencies.
set(buildflags_environment DEB_BUILD_MAINT_OPTIONS=hardening=+all
    DEB_LDFLAGS_MAINT_APPEND=-Wl,--as-needed)
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${buildflags_environment}
                          ${DPKG_BUILDFLAGS} --get ${kind}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # Optimisation and debug information stay the build type's choice.
  list(FILTER flags EXCLUDE REGEX "^-(O|g)")
  set(debian_${kind} ${flags})
endforeach()

add_compile_options("$<$<COMPILE_LANGUAGE:C>:${debian_CPPFLAGS};${debian_CFLAGS}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${debian_CPPFLAGS};${debian_CXXFLAGS}>")
add_link_options(${debian_LDFLAGS})
# Position-independent programs on every compiler, not only where it is the compiler's default.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
