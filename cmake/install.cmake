# What `cmake --install` lays out: the game and the server in bin/, the pictures, sounds, track
# data and drives together in share/brimble/ (the installed game's asset and data folder), the
# desktop entry and its icon, and the server's systemd unit as documentation.
set(BRIMBLE_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/brimble")

install(TARGETS brimble RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET brimble-server)
  install(TARGETS brimble-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The build's asset folder, less what assetgen writes for the developers' review.
install(DIRECTORY "${BRIMBLE_ASSET_DIR}/" DESTINATION ${BRIMBLE_SHARE_DIR}
        PATTERN "contact-sheet.png" EXCLUDE
        PATTERN "sounds.txt" EXCLUDE
        PATTERN "assets.stamp" EXCLUDE)
# The layouts are trackgen's input, not the game's.
install(DIRECTORY "${BRIMBLE_DATA_DIR}/tracks" DESTINATION ${BRIMBLE_SHARE_DIR}
        PATTERN "layouts" EXCLUDE)
install(DIRECTORY "${BRIMBLE_DATA_DIR}/paths" DESTINATION ${BRIMBLE_SHARE_DIR})

# The desktop icon: the game's own kart, turned as on the title picture, at the sizes desktops
# ask for, redrawn whenever the pictures are.
set(BRIMBLE_ICON_SIZES 48 64 128 256)
set(BRIMBLE_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
add_executable(brimble_icon "${CMAKE_CURRENT_LIST_DIR}/desktop/icon.cpp")
target_link_libraries(brimble_icon PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
brimble_warnings(brimble_icon)
set(icon_files)
foreach(size ${BRIMBLE_ICON_SIZES})
  list(APPEND icon_files "${BRIMBLE_ICON_DIR}/brimble-${size}.png")
endforeach()
get_property(asset_stamp GLOBAL PROPERTY BRIMBLE_ASSET_STAMP)
# Karts.png holds the karts in 200 x 200 cells, four to a row; the ninth is the title's kart.
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${BRIMBLE_ICON_DIR}"
  COMMAND brimble_icon "${BRIMBLE_ASSET_DIR}/images/karts.png" 0 400 200 200 35
          "${BRIMBLE_ICON_DIR}/brimble" ${BRIMBLE_ICON_SIZES}
  DEPENDS brimble_icon ${asset_stamp}
  COMMENT "Drawing the desktop icon"
  VERBATIM)
add_custom_target(desktop_icon ALL DEPENDS ${icon_files})
add_dependencies(desktop_icon assets)
foreach(size ${BRIMBLE_ICON_SIZES})
  install(FILES "${BRIMBLE_ICON_DIR}/brimble-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME brimble.png)
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/data/brimble.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

install(FILES "${CMAKE_SOURCE_DIR}/docs/brimble-server.service"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
