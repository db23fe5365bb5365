# The packages the game links against and its source folders: one list for the game's own build
# and for the fuzz build, which compiles the same sources with clang.
find_package(SDL2 REQUIRED CONFIG)
# Debian's SDL2_image config has a broken version file: ask without a version.
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(Fontconfig REQUIRED)

# Under src/: the engine, then the game's folders, then the program.
set(TENFOLD_GAME_DIRS foundation game board blocks score boosters screens ads sound scene)
set(TENFOLD_PLATFORM_LIBRARIES SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf
  SDL2_mixer::SDL2_mixer SQLite::SQLite3 Fontconfig::Fontconfig)
