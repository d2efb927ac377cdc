# The Windows zip (cpack -G ZIP in the build folder), everything in one
# folder: udtool.exe, and orbelo.exe where Qt for Windows was found, their
# instructions in Italian and the sample catalogue.
set(CMAKE_INSTALL_BINDIR . CACHE PATH "" FORCE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/LEGGIMI.txt DESTINATION .)
if(ORBELO_TOOLS_ONLY)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/invio.dat DESTINATION esempio)
    set(CPACK_PACKAGE_NAME udtool)
else()
    # The program reads the catalogue's other files as well.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION esempio)
    # Qt's own texts in Italian (the file dialogs' columns, the question
    # before a file is replaced): Debian's translations of the same Qt.
    set(ORBELO_QT_TRANSLATIONS /usr/share/qt6/translations/qtbase_it.qm
        CACHE FILEPATH "Qt's Italian texts, put beside orbelo.exe in the zip")
    if(EXISTS ${ORBELO_QT_TRANSLATIONS})
        install(FILES ${ORBELO_QT_TRANSLATIONS} DESTINATION translations)
    else()
        message(STATUS "${ORBELO_QT_TRANSLATIONS} is missing (package qt6-translations-l10n): "
                       "the zip's program shows Qt's own texts in English")
    endif()
    set(CPACK_PACKAGE_NAME orbelo)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_VENDOR "Orbelo")
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
