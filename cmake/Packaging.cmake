# What an installation holds, and the Debian package CPack makes of it (scripts/package.sh):
# the programs, the browser application with its chart library, the systemd unit of vantreld,
# the desktop entries of the tray application and the package's documents and scripts.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS vantreld vantrel-trd vantrel-collect vantrel-unit-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(VANTREL_BUILD_SHELL)
  install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging}/vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/vantrel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Off by default (Hidden); the user turns it on in the desktop's start-up settings.
  install(FILES ${packaging}/vantrel-autostart.desktop DESTINATION /etc/xdg/autostart
          RENAME vantrel.desktop)
endif()

# The chart library is build output of web-ui (npm ci && npm run build); a package without it
# would serve a browser application that cannot draw.
install(CODE "
  if(NOT EXISTS \"${PROJECT_SOURCE_DIR}/html/lib/uPlot.esm.js\")
    message(FATAL_ERROR \"html/lib holds no chart library: run npm ci and npm run build in web-ui\")
  endif()")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/html/ DESTINATION ${VANTREL_INSTALL_HTMLDIR}
        PATTERN .gitignore EXCLUDE)

# Debian 12 keeps the units of packages in /lib/systemd/system.
install(FILES ${packaging}/vantreld.service ${packaging}/vantrel-collect.service
        DESTINATION /lib/systemd/system)

set(VANTREL_PACKAGE_MAINTAINER "Vantrel developers <vantrel@example.org>")
string(TIMESTAMP VANTREL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(docs ${PROJECT_BINARY_DIR}/packaging)
configure_file(${packaging}/changelog.in ${docs}/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${docs}/changelog OUTPUT_FILE ${docs}/changelog.gz)
install(FILES ${packaging}/copyright ${docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${VANTREL_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR Quillon)
set(CPACK_PACKAGE_CONTACT ${VANTREL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data recorder for remote I/O units")
# The lines under the summary; CPack indents them, "." separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantrel samples a remote I/O unit every 100 ms over Modbus RTU (USB serial
port), up to four over Modbus TCP, or a built-in demo unit. It computes alarm
zones, events and outputs, records trends to TRD files, keeps daily, monthly
and yearly reports, and serves a browser application and a JSON API from its
own HTTP server.
.
The package holds the recorder service vantreld, the tray application vantrel
with its settings dialogs, and the Modbus unit emulator vantrel-unit-emulator.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# deb-systemd-helper of the maintainer scripts comes with the essential init-system-helpers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(control ${packaging}/postinst ${packaging}/prerm ${packaging}/postrm)
if(VANTREL_BUILD_SHELL)
  file(WRITE ${docs}/conffiles "/etc/xdg/autostart/vantrel.desktop\n")
  list(APPEND control ${docs}/conffiles)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${control})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
include(CPack)
