# What an installation holds, split by role into the Debian packages CPack makes of it in one run
# (scripts/package.sh), one install component each:
#   recorder -> vantrel          vantreld, vantrel-trd, the browser application, vantreld.service
#   desktop  -> vantrel-desktop  the tray application vantrel with its menu and autostart entries
#   collect  -> vantrel-collect  the fleet collector and vantrel-collect.service
#   tools    -> vantrel-tools    the Modbus unit emulator
# so that a headless recorder needs neither Qt (the tray) nor libmodbus (the emulator), and the
# central machine only the collector. Every install() below names its component: CPack would
# make a package of its own from the rest.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
set(VANTREL_PACKAGES vantrel vantrel-collect vantrel-tools)
set(CPACK_COMPONENTS_ALL recorder collect tools)
if(VANTREL_BUILD_SHELL)
  list(APPEND VANTREL_PACKAGES vantrel-desktop)
  list(APPEND CPACK_COMPONENTS_ALL desktop)
endif()

install(TARGETS vantreld vantrel-trd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT recorder)
install(TARGETS vantrel-collect RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT collect)
install(TARGETS vantrel-unit-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
if(VANTREL_BUILD_SHELL)
  install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
  install(FILES ${packaging}/vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT desktop)
  install(FILES ${packaging}/vantrel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
  # Off by default (Hidden); the user turns it on in the desktop's start-up settings.
  install(FILES ${packaging}/vantrel-autostart.desktop DESTINATION /etc/xdg/autostart
          RENAME vantrel.desktop COMPONENT desktop)
endif()

# The chart library is build output of web-ui (npm ci && npm run build); a package without it
# would serve a browser application that cannot draw.
install(CODE "
  if(NOT EXISTS \"${PROJECT_SOURCE_DIR}/html/lib/uPlot.esm.js\")
    message(FATAL_ERROR \"html/lib holds no chart library: run npm ci and npm run build in web-ui\")
  endif()" COMPONENT recorder)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/html/ DESTINATION ${VANTREL_INSTALL_HTMLDIR}
        COMPONENT recorder PATTERN .gitignore EXCLUDE)

# Debian 12 keeps the units of packages in /lib/systemd/system.
install(FILES ${packaging}/vantreld.service DESTINATION /lib/systemd/system COMPONENT recorder)
install(FILES ${packaging}/vantrel-collect.service DESTINATION /lib/systemd/system
        COMPONENT collect)
# Log.txt grows by one line per start, stop and link change; the administrator's rotation.
install(FILES ${packaging}/vantrel.logrotate DESTINATION /etc/logrotate.d RENAME vantrel
        COMPONENT recorder)
# The commented example holds the database password once the administrator fills it in.
install(FILES ${packaging}/collect.conf DESTINATION /etc/vantrel COMPONENT collect
        PERMISSIONS OWNER_READ OWNER_WRITE)
install(FILES ${packaging}/vantrel-collect.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vantrel-collect
        COMPONENT collect)

# Man pages, made by help2man from each program's own --help, so that page and program cannot
# differ (packaging/man/gnu-usage.sh only puts the usage lines in the form help2man reads);
# packaging/man/<program>.h2m adds what --help does not say (files, see also). They are
# built by the target man-pages (scripts/package.sh), not by every build of the tree.
find_program(HELP2MAN help2man)
set(man ${PROJECT_BINARY_DIR}/man)
set(man_pages)
function(vantrel_man_page program section component summary)
  set(page ${man}/${program}.${section})
  set(extra ${packaging}/man/${program}.h2m)
  set(include_extra)
  set(extra_depends)
  if(EXISTS ${extra})
    set(include_extra --include=${extra})
    set(extra_depends ${extra})
  endif()
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man}
    COMMAND ${HELP2MAN} --no-info --section=${section} --name=${summary} --source=Vantrel
            "--manual=Vantrel manual" --version-string=${PROJECT_VERSION} ${include_extra}
            --output=${page} "${packaging}/man/gnu-usage.sh $<TARGET_FILE:${program}>"
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${packaging}/man/gnu-usage.sh ${extra_depends}
    COMMENT "Man page ${program}(${section})" VERBATIM)
  install(CODE "
    if(NOT EXISTS \"${page}.gz\")
      message(FATAL_ERROR \"${page}.gz is not built: build the target man-pages (help2man)\")
    endif()" COMPONENT ${component})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
  set(man_pages ${man_pages} ${page}.gz PARENT_SCOPE)
endfunction()
vantrel_man_page(vantreld 8 recorder "record remote I/O units headless, as a service")
vantrel_man_page(vantrel-trd 1 recorder "read Vantrel TRD trend files: facts, CSV, JSON")
vantrel_man_page(vantrel-collect 8 collect "store the MQTT feed of Vantrel recorders in PostgreSQL")
vantrel_man_page(vantrel-unit-emulator 1 tools "emulate a remote I/O unit over Modbus TCP or RTU")
if(VANTREL_BUILD_SHELL)
  vantrel_man_page(vantrel 1 desktop "Vantrel recorder as a tray application with settings dialogs")
endif()
if(HELP2MAN)
  add_custom_target(man-pages DEPENDS ${man_pages})
endif()

# Documents: each package's copyright and changelog, and the guides of the programs it holds.
set(VANTREL_PACKAGE_MAINTAINER "Vantrel developers <vantrel@example.org>")
string(TIMESTAMP VANTREL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${generated}/changelog OUTPUT_FILE ${generated}/changelog.gz)
set(component_of_vantrel recorder)
set(component_of_vantrel-desktop desktop)
set(component_of_vantrel-collect collect)
set(component_of_vantrel-tools tools)
foreach(package IN LISTS VANTREL_PACKAGES)
  install(FILES ${packaging}/copyright ${generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component_of_${package}})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/settings-api.md
        ${PROJECT_SOURCE_DIR}/docs/mqtt-payload.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel COMPONENT recorder)
install(FILES ${PROJECT_SOURCE_DIR}/docs/collector.md ${PROJECT_SOURCE_DIR}/docs/mqtt-payload.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel-collect COMPONENT collect)
install(FILES ${PROJECT_SOURCE_DIR}/tools/unit_emulator/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel-tools COMPONENT tools)

include(CPackComponent)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${VANTREL_PACKAGE_UPSTREAM_VERSION})
set(CPACK_DEBIAN_PACKAGE_EPOCH ${VANTREL_PACKAGE_EPOCH})
set(CPACK_PACKAGE_VENDOR Quillon)
set(CPACK_PACKAGE_CONTACT ${VANTREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SOURCE vantrel)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps per package: each depends on the libraries of its own programs only.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
# A package that needs another of these needs the very same build of it.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Each CPack description: the summary line, then the lines under it (CPack indents them, "."
# separates paragraphs).
set(about "Vantrel samples a remote I/O unit every 100 ms over Modbus RTU (USB serial
port), up to four over Modbus TCP, or a built-in demo unit. It computes alarm
zones, events and outputs, records trends to TRD files, keeps daily, monthly
and yearly reports, and serves a browser application and a JSON API from its
own HTTP server.")

set(CPACK_DEBIAN_RECORDER_PACKAGE_NAME vantrel)
set(CPACK_DEBIAN_RECORDER_DESCRIPTION "data recorder for remote I/O units
${about}
.
This package holds the recorder service vantreld with its systemd unit
vantreld.service, the TRD file tool vantrel-trd and the browser application the
recorder serves.")
# deb-systemd-helper of the maintainer scripts comes with the essential init-system-helpers.
set(CPACK_DEBIAN_RECORDER_PACKAGE_DEPENDS adduser)

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME vantrel-desktop)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "data recorder for remote I/O units - tray application
${about}
.
This package holds the tray application vantrel with its settings dialogs, its
menu entry and its autostart entry (off until the user turns it on).")

set(CPACK_DEBIAN_COLLECT_PACKAGE_NAME vantrel-collect)
set(CPACK_DEBIAN_COLLECT_PACKAGE_SECTION database)
set(CPACK_DEBIAN_COLLECT_DESCRIPTION "fleet collector for Vantrel data recorders
Recorders publish their samples, events and report rows to an MQTT broker; the
collector stores each of them once in PostgreSQL, acknowledging a message only
after the transaction holding it has committed.
.
This package holds the collector vantrel-collect with its systemd unit
vantrel-collect.service (not enabled on installation) and the example settings
/etc/vantrel/collect.conf.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vantrel-tools)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "Modbus unit emulator for trying Vantrel without hardware
The emulator serves the register maps of the I/O unit models the Vantrel data
recorder supports, over Modbus TCP on loopback or over Modbus RTU on a
pseudo-terminal pair, and can inject faults.
.
This package holds vantrel-unit-emulator.")

cpack_add_component(recorder)
cpack_add_component(collect)
cpack_add_component(tools)
cpack_add_component(desktop DEPENDS recorder)

# Maintainer scripts and conffiles (every file under /etc) of each package.
file(WRITE ${generated}/recorder/conffiles "/etc/logrotate.d/vantrel\n")
file(WRITE ${generated}/desktop/conffiles "/etc/xdg/autostart/vantrel.desktop\n")
file(WRITE ${generated}/collect/conffiles "/etc/vantrel/collect.conf\n")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
foreach(package IN LISTS VANTREL_PACKAGES)
  set(component ${component_of_${package}})
  string(TOUPPER ${component} upper)
  set(control)
  foreach(script postinst prerm postrm)
    if(EXISTS ${packaging}/${package}/${script})
      list(APPEND control ${packaging}/${package}/${script})
    endif()
  endforeach()
  if(EXISTS ${generated}/${component}/conffiles)
    list(APPEND control ${generated}/${component}/conffiles)
  endif()
  set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA ${control})
  # Debian leaves the epoch out of file names.
  set(CPACK_DEBIAN_${upper}_FILE_NAME
      ${package}_${VANTREL_PACKAGE_UPSTREAM_VERSION}_${architecture}.deb)
endforeach()
include(CPack)
