# Installs the Debian packages the build needs, when any is missing. Sourced by the commands.
# The last line holds the checks of the installed tree: the desktop entry's and the AppStream
# file's validators, and man for the manual.
TENFOLD_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libsqlite3-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  # a display of its own for the test of the box a second game shows, and its window lister
  xvfb x11-utils
  clang-14 libclang-rt-14-dev
  desktop-file-utils appstream man-db
)

tenfold_install_deps() {
  local missing=()
  for p in "${TENFOLD_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get update && apt-get install -y ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    echo "Installing: ${missing[*]}"
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "These packages are missing. Install them, then run this command again:"
    echo "  sudo sh -c '$line'"
    return 1
  fi
}

tenfold_configure_build() {
  local dir="$1"; shift
  cmake -S "$TENFOLD_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
    cmake --build "$dir" -j "$(nproc)"
}
