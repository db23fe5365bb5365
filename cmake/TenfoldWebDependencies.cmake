# The libraries compiled for the browser from Debian's source packages, in the prefix that
# scripts/web passes as CMAKE_PREFIX_PATH (and CMAKE_FIND_ROOT_PATH: emscripten's toolchain looks
# for packages only under its find roots).
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
# nlohmann-json is headers only: the prefix holds Debian's copy of them, with their config.
find_package(nlohmann_json REQUIRED CONFIG)
# Emscripten's own sysroot has an SDL2 config whose target is its downloading port: only the
# prefix's static library will do.
get_target_property(sdl_type SDL2::SDL2-static TYPE)
if(NOT sdl_type STREQUAL "STATIC_LIBRARY")
  message(FATAL_ERROR "SDL2 was not found in the web prefix (CMAKE_FIND_ROOT_PATH)")
endif()
# SDL2's target brings the JS functions its audio calls into the link (scripts/web-deps.sh).
set(TENFOLD_PLATFORM_LIBRARIES SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
  SDL2_mixer::SDL2_mixer-static SDL2::SDL2-static)

# Debian's emscripten has C++20 coroutines only under std::experimental: a header of ours puts
# them where the standard says.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/../src/app/web/compat)
# Saved data that does not parse is caught as an exception, as on the desktop.
add_compile_options(-Wno-deprecated-experimental-coroutine -fexceptions)
add_link_options(-fexceptions)
