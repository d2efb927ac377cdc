# The Windows zip of udtool: udtool.exe, its instructions in Italian and the
# sample catalogue, in one folder (cpack -G ZIP in the build folder).
set(CMAKE_INSTALL_BINDIR . CACHE PATH "" FORCE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/LEGGIMI.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/invio.dat DESTINATION esempio)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME udtool)
set(CPACK_PACKAGE_VENDOR "Orbelo")
set(CPACK_PACKAGE_FILE_NAME "udtool-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
