# What `cmake --install` puts under the prefix: the program, its assets, the desktop entry, the
# icons, the AppStream file and the manual page. One application id names the desktop's files.
include(GNUInstallDirs)
# The store's id (Links::APPLICATION_IDENTIFIER) with the game's name after it: AppStream wants
# three parts.
set(TENFOLD_APP_ID game.tenfold.Tenfold)
set(TENFOLD_ICON_SIZES 48 128 256)

# The PNG icons and the manual page are made at build time from their sources, so they never
# fall behind them.
set(icon_svg ${PROJECT_SOURCE_DIR}/assets/icon/tenfold.svg)
set(TENFOLD_ICON_PNGS)
foreach(size ${TENFOLD_ICON_SIZES})
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${TENFOLD_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND tenfold_icon ${icon_svg} ${size} ${png}
    DEPENDS tenfold_icon ${icon_svg}
    COMMENT "Drawing the ${size} px icon" VERBATIM)
  list(APPEND TENFOLD_ICON_PNGS ${png})
endforeach()
add_custom_target(tenfold_icons ALL DEPENDS ${TENFOLD_ICON_PNGS})

set(TENFOLD_MAN_PAGE ${PROJECT_BINARY_DIR}/man/tenfold.6)
add_custom_command(OUTPUT ${TENFOLD_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND tenfold_manpage ${TENFOLD_MAN_PAGE}
  DEPENDS tenfold_manpage
  COMMENT "Writing the manual page from the --help text" VERBATIM)
add_custom_target(tenfold_man ALL DEPENDS ${TENFOLD_MAN_PAGE})

install(TARGETS tenfold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for them at ../share/tenfold beside itself.
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tenfold)
install(FILES packaging/${TENFOLD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${TENFOLD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TENFOLD_APP_ID}.svg)
foreach(size ${TENFOLD_ICON_SIZES})
  install(FILES ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${TENFOLD_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TENFOLD_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
