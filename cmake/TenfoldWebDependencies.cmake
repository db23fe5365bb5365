# The libraries compiled for the browser from Debian's source packages, in the prefix that
# scripts/web passes as CMAKE_PREFIX_PATH (and CMAKE_FIND_ROOT_PATH: emscripten's toolchain looks
# for packages only under its find roots).
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(Freetype QUIET)
# nlohmann-json is headers only: the prefix holds Debian's copy of them.
find_path(TENFOLD_NLOHMANN_INCLUDE nlohmann/json.hpp REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${TENFOLD_NLOHMANN_INCLUDE})

function(tenfold_first_target out)
  foreach(candidate ${ARGN})
    if(TARGET ${candidate})
      set(${out} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "none of ${ARGN} is in the web prefix")
endfunction()
tenfold_first_target(sdl SDL2::SDL2-static SDL2::SDL2)
tenfold_first_target(image SDL2_image::SDL2_image-static SDL2_image::SDL2_image)
tenfold_first_target(ttf SDL2_ttf::SDL2_ttf-static SDL2_ttf::SDL2_ttf)
tenfold_first_target(mixer SDL2_mixer::SDL2_mixer-static SDL2_mixer::SDL2_mixer)
set(TENFOLD_PLATFORM_LIBRARIES ${image} ${ttf} ${mixer} ${sdl})

# Debian's emscripten has C++20 coroutines only under std::experimental: a header of ours puts
# them where the standard says.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/../src/app/web/compat)
# A sequence hands over to the one it awaits by a tail call (symmetric transfer), which
# WebAssembly has as its tail-call feature (Chrome 112, Firefox 121, Safari 18.2). Saved data
# that does not parse is caught as an exception, as on the desktop.
add_compile_options(-Wno-deprecated-experimental-coroutine -fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call)
