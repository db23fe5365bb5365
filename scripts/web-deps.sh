# The platform libraries of the web build: SDL2, FreeType, SDL2_image, SDL2_ttf and SDL2_mixer,
# built with Debian's emscripten from Debian's own source packages, at the versions the desktop
# build links (read from the installed -dev packages), so both builds run the same library code.
# Nothing comes from anywhere else: emscripten's ports (-sUSE_SDL=2 and the like) are never used.
# Sourced by the web commands once TENFOLD_ROOT is set; it defines functions and does nothing else.
#
#   tenfold_web_deps              builds them once into build-web/deps/<key>/, exports
#                                 TENFOLD_WEB_PREFIX; <key> follows the library versions, the
#                                 emscripten version and this file
#   tenfold_web_bare_page DIR     builds bench/web/bare, the bare SDL page, into DIR
#
# An emcmake project finds them with -DCMAKE_FIND_ROOT_PATH=$TENFOLD_WEB_PREFIX. That is the one
# that counts: the emscripten toolchain searches for packages only under its find roots
# (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY), so CMAKE_PREFIX_PATH alone finds none of these;
# passing -DCMAKE_PREFIX_PATH=$TENFOLD_WEB_PREFIX as well does no harm. Without the find root an
# SDL2 is still found, in emscripten's sysroot: a config whose targets mean -sUSE_SDL=2, the
# port, so a project should check that SDL2::SDL2-static is a STATIC_LIBRARY (bench/web/bare
# does).
#   find_package(SDL2 CONFIG REQUIRED)        SDL2::SDL2-static, and SDL2::SDL2, an alias of it
#   find_package(SDL2_image CONFIG REQUIRED)  SDL2_image::SDL2_image-static (ask without a version)
#   find_package(SDL2_ttf CONFIG REQUIRED)    SDL2_ttf::SDL2_ttf-static (brings Freetype::Freetype)
#   find_package(SDL2_mixer CONFIG REQUIRED)  SDL2_mixer::SDL2_mixer-static
#   find_package(nlohmann_json CONFIG REQUIRED)  nlohmann_json::nlohmann_json, headers copied from
#                                             nlohmann-json3-dev, so /usr/include is never searched
# Only static libraries exist, so only SDL2 has a target without -static. SDL2_ttf's and
# SDL2_mixer's targets do not bring SDL2 along: link SDL2::SDL2-static too. There is no SDL2main:
# SDL_main.h leaves main() alone on emscripten, so it is not built.
# SDL2's target adds -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@<file> to every link (see below); a
# project that sets that option itself must name $autoResumeAudioContext and $dynCall too.
# What they hold: SDL2 without threads (no -pthread needed); FreeType without zlib, bzip2, png,
# brotli or harfbuzz; SDL2_image with SVG (nanosvg) and PNG (stb_image), saving PNG with miniz;
# SDL2_ttf without harfbuzz; SDL2_mixer with WAV only.
# Linking against them: -sALLOW_MEMORY_GROWTH=1 (fonts and textures outgrow the first 16 MiB);
# WebGL 1 is all SDL's renderer asks for, so no -sMAX_WEBGL_VERSION; the libraries are C and
# need no exception flags, but C++ that catches needs -fexceptions when compiling and linking.

# Each library: the -dev package whose source version is built, then the name of its recipe.
TENFOLD_WEB_LIBS=(
  libsdl2-dev:sdl2
  libfreetype-dev:freetype
  libsdl2-image-dev:sdl2_image
  libsdl2-ttf-dev:sdl2_ttf
  libsdl2-mixer-dev:sdl2_mixer
)
TENFOLD_WEB_PACKAGES=(emscripten node-acorn dpkg-dev cmake make libfreetype-dev nlohmann-json3-dev)

# Debian's emcc runs on Debian's node modules (acorn), which the node on PATH may not see.
_tenfold_web_env() {
  case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" ;;
  esac
}

_tenfold_web_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null
}

# "source=version" of each library, then emscripten's and nlohmann-json's: what the key is made of.
_tenfold_web_manifest() {
  local entry dev src ver
  for entry in "${TENFOLD_WEB_LIBS[@]}"; do
    dev="${entry%%:*}"
    src="$(dpkg-query -W -f='${source:Package}' "$dev" 2>/dev/null)" || return 1
    ver="$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null)" || return 1
    [ -n "$src" ] && [ -n "$ver" ] || return 1
    echo "$src=$ver"
  done
  echo "emscripten=$(_tenfold_web_version emscripten)"
  echo "nlohmann-json3-dev=$(_tenfold_web_version nlohmann-json3-dev)"
}

_tenfold_web_key() {
  local recipe
  recipe="$(sha256sum "$TENFOLD_ROOT/scripts/web-deps.sh" | cut -c1-64)" || return 1
  { _tenfold_web_manifest && echo "recipe=$recipe"; } | sha256sum | cut -c1-16
}

_tenfold_web_cache_root() {
  if [ -n "${TENFOLD_WEB_CACHE:-}" ]; then
    echo "$TENFOLD_WEB_CACHE"
  elif [ -n "${XDG_CACHE_HOME:-}" ] || [ -n "${HOME:-}" ]; then
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/tenfold/web-deps"
  fi
  return 0
}

# apt-get with a deb-src list and package lists of our own, so the system's apt setup is untouched.
_tenfold_web_apt() {
  local apt="$TENFOLD_ROOT/build-web/apt"
  local opts=(-q -o "Dir::Etc::SourceParts=$apt/sources.list.d" -o Dir::Etc::SourceList=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1)
  # The _apt user cannot write into the tree, and the download needs no sandbox for checked files.
  [ "$(id -u)" -eq 0 ] && opts+=(-o APT::Sandbox::User=root)
  apt-get "${opts[@]}" "$@"
}

_tenfold_web_apt_setup() {
  local apt="$TENFOLD_ROOT/build-web/apt" system=/etc/apt/sources.list.d/debian.sources
  local parts="$apt/sources.list.d"
  mkdir -p "$parts" "$apt/lists/partial" "$apt/cache/archives/partial" || return 1
  rm -f "$parts"/* || return 1
  if [ -f "$system" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$system" >"$parts/debian.sources" || return 1
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$parts/debian.list" || return 1
  else
    echo "Web libraries: no Debian apt sources in /etc/apt to make a deb-src list from" >&2
    return 1
  fi
}

_tenfold_web_apt_update() {
  _tenfold_web_apt update >"$TENFOLD_ROOT/build-web/logs/apt-update.log" 2>&1 ||
    _tenfold_web_fail "apt-get update" "$TENFOLD_ROOT/build-web/logs/apt-update.log"
}

_tenfold_web_fail() {
  echo "Web libraries: $1 failed; the end of ${2#"$TENFOLD_ROOT"/}:" >&2
  tail -n 40 "$2" >&2
  return 1
}

# Unpacks SOURCE at VERSION into build-web/src/SOURCE_VERSION/ and prints that folder. A folder
# whose unpacking did not finish has no .unpacked and is made again.
_tenfold_web_fetch() {
  local src="$1" ver="$2"
  local dir="$TENFOLD_ROOT/build-web/src/${src}_$ver"
  local log="$TENFOLD_ROOT/build-web/logs/fetch-$src.log"
  if [ -f "$dir/.unpacked" ]; then
    echo "$dir"
    return 0
  fi
  rm -rf "$dir" "$dir.fetch" && mkdir -p "$dir.fetch" || return 1
  local lists=("$TENFOLD_ROOT"/build-web/apt/lists/*Sources*)
  [ -e "${lists[0]}" ] || _tenfold_web_apt_update || return 1
  if ! (cd "$dir.fetch" && _tenfold_web_apt source "$src=$ver") >"$log" 2>&1; then
    # The lists may be older than the installed package: fetch them again, once.
    _tenfold_web_apt_update || return 1
    if ! (cd "$dir.fetch" && _tenfold_web_apt source "$src=$ver") >"$log" 2>&1; then
      _tenfold_web_fail "apt-get source $src=$ver" "$log"
      echo "Web libraries: if the archive no longer has $src $ver, upgrade the installed" \
        "package (apt-get install --only-upgrade) so that both builds use the newer one" >&2
      return 1
    fi
  fi
  local unpacked=("$dir.fetch"/*/)
  [ ${#unpacked[@]} -eq 1 ] && [ -d "${unpacked[0]}" ] ||
    { _tenfold_web_fail "unpacking $src" "$log"; return 1; }
  mv "${unpacked[0]}" "$dir" && rm -rf "$dir.fetch" && touch "$dir/.unpacked" || return 1
  echo "$dir"
}

# The options of each library's build: all of them static, without samples, tests or codecs
# the game does not use. The vendored copies under external/ are not in Debian's sources.
_tenfold_web_options() {
  case "$1" in
    sdl2) echo -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
      -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON ;;
    freetype) echo -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    sdl2_image) echo -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
      -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
      -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
      -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
      -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF \
      -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF ;;
    sdl2_ttf) echo -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF ;;
    sdl2_mixer) echo -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
      -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
      -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
      -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON ;;
  esac
}

# Configures, builds and installs one library into the prefix; its output goes to its log.
_tenfold_web_build_one() {
  local name="$1" srcdir="$2" prefix="$3"
  local build="$TENFOLD_ROOT/build-web/build/$name" log="$TENFOLD_ROOT/build-web/logs/$name.log"
  local options
  read -r -a options <<<"$(_tenfold_web_options "$name")"
  rm -rf "$build"
  echo "  $name from $(basename "$srcdir")"
  {
    emcmake cmake -S "$srcdir" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "${options[@]}" &&
      cmake --build "$build" -j "$(nproc)" &&
      cmake --install "$build"
  } >"$log" 2>&1 || { _tenfold_web_fail "building $name" "$log"; return 1; }
  rm -rf "$build"
}

# After the install: what a consumer of the prefix needs beyond the libraries' own files.
_tenfold_web_finish_prefix() {
  local prefix="$1" config
  # SDL2_image's config asks for libpng whenever PNG is on, though the stb backend needs none.
  config="$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
  grep -q 'if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)' "$config" || {
    echo "Web libraries: SDL2_image's config no longer asks for libpng as expected" >&2
    return 1
  }
  sed -i 's/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/' \
    "$config" || return 1
  # SDL2's audio calls two of emscripten's JS functions that a link leaves out unless asked
  # for, as emscripten's own SDL2 asks for them. They are named in a file because CMake writes
  # a '$' in a link option as '$$'.
  printf '%s\n' '$autoResumeAudioContext' '$dynCall' \
    >"$prefix/lib/cmake/SDL2/sdl2-js-functions.txt" || return 1
  cat >>"$prefix/lib/cmake/SDL2/SDL2Config.cmake" <<'EOF' || return 1

# Added by scripts/web-deps.sh: the JS functions SDL2's audio calls, kept in every link.
if(TARGET SDL2::SDL2-static)
  set_property(TARGET SDL2::SDL2-static APPEND PROPERTY INTERFACE_LINK_OPTIONS
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/sdl2-js-functions.txt")
endif()
EOF
  # nlohmann-json is headers only: the installed ones, with their config, which finds them
  # relative to itself.
  mkdir -p "$prefix/include" "$prefix/share/cmake" &&
    cp -a /usr/include/nlohmann "$prefix/include/" &&
    cp -a /usr/share/cmake/nlohmann_json "$prefix/share/cmake/" || return 1
  # The prefix is copied to and from the machine's cache, so nothing in it may name where it
  # was built: the CMake files find it relative to themselves, pkg-config's files and
  # sdl2-config would name it, and no web build uses them.
  rm -rf "$prefix/lib/pkgconfig" "$prefix/share/pkgconfig" "$prefix/bin"
  if grep -rlF "$prefix" "$prefix/lib/cmake" "$prefix/share/cmake" >&2; then
    echo "Web libraries: the files above name the folder they were built in" >&2
    return 1
  fi
}

# Builds every library into PREFIX, which does not exist yet; the stamp is written last.
_tenfold_web_build_all() {
  local prefix="$1" manifest="$2" entry dev name src ver srcdir
  echo "Web libraries: building into ${prefix#"$TENFOLD_ROOT"/} (logs in build-web/logs/)"
  mkdir -p "$prefix" && _tenfold_web_apt_setup || return 1
  for entry in "${TENFOLD_WEB_LIBS[@]}"; do
    dev="${entry%%:*}" name="${entry#*:}"
    src="$(dpkg-query -W -f='${source:Package}' "$dev")" &&
      ver="$(dpkg-query -W -f='${source:Version}' "$dev")" &&
      srcdir="$(_tenfold_web_fetch "$src" "$ver")" &&
      _tenfold_web_build_one "$name" "$srcdir" "$prefix" || return 1
  done
  _tenfold_web_finish_prefix "$prefix" &&
    printf '%s\n' "$manifest" >"$prefix/versions.txt" &&
    touch "$prefix/.finished"
}

# Copies a finished FROM to TO by way of a temporary sibling, so TO is whole or absent.
_tenfold_web_copy() {
  local from="$1" to="$2" tmp
  tmp="$(dirname "$to")/.tmp-$(basename "$to")-$$"
  mkdir -p "$(dirname "$to")" && rm -rf "$tmp" && cp -a "$from" "$tmp" &&
    [ -f "$tmp/.finished" ] && mv -T "$tmp" "$to" 2>/dev/null || {
    rm -rf "$tmp"
    [ -f "$to/.finished" ]
  }
}

tenfold_web_deps() {
  : "${TENFOLD_ROOT:?TENFOLD_ROOT must name the repository}"
  declare -F tenfold_install_deps >/dev/null || source "$TENFOLD_ROOT/scripts/deps.sh" || return 1
  tenfold_install_deps "${TENFOLD_WEB_PACKAGES[@]}" || return 1
  _tenfold_web_env
  local key manifest cache_root prefix
  manifest="$(_tenfold_web_manifest)" && key="$(_tenfold_web_key)" || {
    echo "Web libraries: cannot read the versions of the installed -dev packages" >&2
    return 1
  }
  prefix="$TENFOLD_ROOT/build-web/deps/$key"
  cache_root="$(_tenfold_web_cache_root)"
  mkdir -p "$TENFOLD_ROOT/build-web/logs" || return 1
  if [ -f "$prefix/.finished" ]; then
    echo "Web libraries: ready in $prefix"
  elif [ -n "$cache_root" ] && [ -f "$cache_root/$key/.finished" ] &&
    rm -rf "$prefix" && _tenfold_web_copy "$cache_root/$key" "$prefix"; then
    echo "Web libraries: ready in $prefix (copied from $cache_root/$key)"
  else
    # A prefix without its stamp is what an interrupted build left: start it again.
    rm -rf "$prefix"
    if ! _tenfold_web_build_all "$prefix" "$manifest"; then
      rm -rf "$prefix"
      return 1
    fi
    if [ -n "$cache_root" ] && ! _tenfold_web_copy "$prefix" "$cache_root/$key"; then
      echo "Web libraries: could not keep a copy in $cache_root (the build is fine)" >&2
    fi
    echo "Web libraries: ready in $prefix"
  fi
  # Prefixes of other keys are out of date here; the machine's cache keeps them for other trees.
  find "$TENFOLD_ROOT/build-web/deps" -mindepth 1 -maxdepth 1 ! -name "$key" -exec rm -rf {} + ||
    return 1
  export TENFOLD_WEB_PREFIX="$prefix"
}

# Builds the bare SDL page into DIR: index.html, bare.js, bare.wasm and bare.data.
tenfold_web_bare_page() {
  local out="${1:?tenfold_web_bare_page needs an output folder}"
  tenfold_web_deps || return 1
  # One build folder for each prefix: CMake's cache remembers where it found the libraries.
  local key build log="$TENFOLD_ROOT/build-web/logs/bare.log"
  key="$(basename "$TENFOLD_WEB_PREFIX")"
  build="$TENFOLD_ROOT/build-web/bare/$key"
  if [ -d "$TENFOLD_ROOT/build-web/bare" ]; then
    find "$TENFOLD_ROOT/build-web/bare" -mindepth 1 -maxdepth 1 ! -name "$key" -exec rm -rf {} + ||
      return 1
  fi
  mkdir -p "$out" && out="$(cd "$out" && pwd)" || return 1
  {
    emcmake cmake -S "$TENFOLD_ROOT/bench/web/bare" -B "$build" -G "Unix Makefiles" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$TENFOLD_WEB_PREFIX" \
      -DCMAKE_FIND_ROOT_PATH="$TENFOLD_WEB_PREFIX" -DTENFOLD_ROOT="$TENFOLD_ROOT" &&
      cmake --build "$build" -j "$(nproc)" &&
      cmake --install "$build" --prefix "$out"
  } >"$log" 2>&1 || { _tenfold_web_fail "building the bare page" "$log"; return 1; }
  echo "Bare page: built into $out"
}
