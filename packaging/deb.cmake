# Installing on a Linux desktop, and the Debian package built from it with
# `cpack -G DEB` in the build folder: the program and udtool, the menu entry
# with its icons and AppStream data, the manual pages and the sample
# catalogue.

set(ORBELO_HOMEPAGE "https://github.com/orbelo/orbelo" CACHE STRING "The project's home page, named in the package")
set(ORBELO_SCREENSHOT_URL "https://raw.githubusercontent.com/orbelo/orbelo/main/docs/main-window.png"
    CACHE STRING "Where the AppStream data finds docs/main-window.png of the repository")

set(orbelo_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/orbelo)
set(orbelo_packaging ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${orbelo_packaging}/icons/orbelo-32.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME orbelo.png)
install(FILES ${orbelo_packaging}/icons/orbelo-64.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        RENAME orbelo.png)
install(FILES ${orbelo_packaging}/orbelo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${orbelo_packaging}/org.orbelo.Orbelo.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/org.orbelo.Orbelo.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.orbelo.Orbelo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian keeps manual pages and the changelog compressed, without a time
# stamp in the gzip header so the package is the same at every build.
set(orbelo_compressed)
foreach(source man/orbelo.1 man/udtool.1 changelog)
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
        COMMAND gzip -9n -c ${orbelo_packaging}/${source} > ${output}
        DEPENDS ${orbelo_packaging}/${source} VERBATIM)
    list(APPEND orbelo_compressed ${output})
endforeach()
add_custom_target(orbelo_packaging_files ALL DEPENDS ${orbelo_compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/orbelo.1.gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/udtool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz ${orbelo_packaging}/copyright
        DESTINATION ${orbelo_doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${orbelo_doc_dir}/examples)

set(CPACK_PACKAGE_NAME orbelo)
set(CPACK_PACKAGE_VENDOR "Centro di documentazione Orbelo")
set(CPACK_PACKAGE_CONTACT "Orbelo maintainers <maintainers@users.noreply.c-seed-8dd42619.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of teaching units for pupils with disabilities")
set(CPACK_PACKAGE_DESCRIPTION
    "Orbelo shows the catalogue of teaching units (unita' didattiche) kept by the
Orbelo documentation centre: pick a unit by its title and read the school
and pupil data, the aims, tools and timing, the narrative of the work and
the software used. The windows are in Italian.
.
The package also holds udtool, which checks, lists and exports the
catalogue (CSV, JSON), adds units to it and writes it out as a static web
catalogue. A sample catalogue is in /usr/share/doc/orbelo/examples.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORBELO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt draws the windows with a font it finds through fontconfig; the
# translations give Qt's own texts (the folder chooser's buttons) in Italian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core | fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
