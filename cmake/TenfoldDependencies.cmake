# The packages the game links against and its source folders: one list for the game's own build
# and for the fuzz build, which compiles the same sources with clang. The page's build finds the
# same libraries compiled for the browser (scripts/web), and has neither SQLite nor fontconfig.
if(EMSCRIPTEN)
  include(cmake/TenfoldWebDependencies.cmake)
else()
  find_package(SDL2 REQUIRED CONFIG)
  # Debian's SDL2_image config has a broken version file: ask without a version.
  find_package(SDL2_image REQUIRED CONFIG)
  find_package(SDL2_ttf REQUIRED CONFIG)
  find_package(SDL2_mixer REQUIRED CONFIG)
  find_package(nlohmann_json REQUIRED CONFIG)
  find_package(SQLite3 REQUIRED)
  find_package(Fontconfig REQUIRED)
  set(TENFOLD_PLATFORM_LIBRARIES SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf
    SDL2_mixer::SDL2_mixer SQLite::SQLite3 Fontconfig::Fontconfig)
endif()

# Under src/: the engine, then the game's folders (its rules first), then the program.
set(TENFOLD_GAME_DIRS rules foundation game board blocks score boosters screens ads sound scene)

# Each platform's own files: the browser's live in web/ folders, the desktop's beside them under
# these names. A source list keeps the files of the platform being built.
set(TENFOLD_DESKTOP_ONLY Runtime.Desktop.cpp SqliteStore.cpp SqliteOpener.cpp FolderLock.cpp
  FontFinder.cpp)
function(tenfold_platform_sources list_name)
  set(kept)
  foreach(file ${${list_name}})
    get_filename_component(name ${file} NAME)
    if(file MATCHES "/web/")
      set(web TRUE)
    else()
      set(web FALSE)
    endif()
    list(FIND TENFOLD_DESKTOP_ONLY ${name} desktop_index)
    if(EMSCRIPTEN)
      if(web OR desktop_index EQUAL -1)
        list(APPEND kept ${file})
      endif()
    elseif(NOT web)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${list_name} ${kept} PARENT_SCOPE)
endfunction()
