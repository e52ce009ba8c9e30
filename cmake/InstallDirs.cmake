# Where an installation puts its files, relative to the prefix. The programs find their browser
# application from the program's own folder, so the two folders are named once, here.
include(GNUInstallDirs)
set(VANTREL_INSTALL_HTMLDIR ${CMAKE_INSTALL_DATADIR}/vantrel/html)
cmake_path(RELATIVE_PATH VANTREL_INSTALL_HTMLDIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE VANTREL_HTML_FROM_BINDIR)
