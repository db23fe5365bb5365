#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a user gets: the files and nothing
# else, the desktop entry and the AppStream file (through their validators where they are
# installed), the icons' sizes, the manual against --help, and the installed program started
# headless from another folder, on the assets under the prefix.
#   check_install.sh BUILD SOURCE APP_ID VERSION
set -euo pipefail
build=$1
source=$2
id=$3
version=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/tenfold_install_XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

# Exactly these files, and the assets as the source tree has them.
{
  echo "bin/tenfold"
  echo "share/applications/$id.desktop"
  echo "share/metainfo/$id.metainfo.xml"
  echo "share/man/man6/tenfold.6"
  echo "share/icons/hicolor/scalable/apps/$id.svg"
  for size in 48 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/$id.png"; done
  (cd "$source/assets" && find . -type f | sed 's|^\./|share/tenfold/|')
} | LC_ALL=C sort >"$work/expected"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" || fail "the installed files are not the expected ones"
diff -r "$source/assets" "$prefix/share/tenfold" || fail "the installed assets differ from the source's"
cmp "$source/assets/icon/tenfold.svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ||
  fail "the scalable icon is not the game's icon"
[ -x "$prefix/bin/tenfold" ] || fail "bin/tenfold is not executable"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}
for size in 48 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png"), not ${size}x${size}"
done

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -qx "Exec=tenfold" "$desktop" || fail "the desktop entry does not start tenfold"
grep -qx "Categories=Game;LogicGame;" "$desktop" || fail "the desktop entry's categories"
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream file does not launch $id.desktop"
# The newest release, the first listed, is the version the program says it is.
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the AppStream file's newest release is $release, the project's $version"
[ "$("$prefix/bin/tenfold" --version)" = "tenfold $version" ] || fail "tenfold --version"
# Every screenshot it names is one committed beside it.
for url in $(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's/<[^>]*>//g'); do
  [ -f "$source/packaging/screenshots/$(basename "$url")" ] ||
    fail "no packaging/screenshots/$(basename "$url") for $url"
done

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  echo "desktop-file-validate: passed"
else
  echo "desktop-file-validate is not installed: the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "appstreamcli validate"
  }
  echo "appstreamcli validate: passed"
else
  echo "appstreamcli is not installed: the AppStream file is not validated"
fi
status=0
bash "$here/help_matches_man.sh" "$prefix/bin/tenfold" "$prefix/share/man/man6/tenfold.6" || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || fail "the installed manual and --help disagree"

# The installed program, from a folder that holds nothing of the game.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
cat >play.tfs <<'SCRIPT'
prefs-set prefs_shown_tutorial int 1
until-state Playing
drag 0 2 2
state
shot play.png
SCRIPT
"$prefix/bin/tenfold" --headless --seed 3 --script play.tfs >state.json 2>run.err || {
  cat run.err >&2
  fail "the installed program did not play the script"
}
grep -q '"state":"Playing"' state.json || fail "no game in play: $(cat state.json)"
grep -q '"score":0,' state.json && fail "the drop scored nothing: $(cat state.json)"
[ "$(png_size play.png)" = "450x800" ] || fail "the shot is not 450x800"
# It read those assets, not the source tree's: take one away and it says which is missing.
rm "$prefix/share/tenfold/sprites/cell_wood.svg"
if "$prefix/bin/tenfold" --headless --script play.tfs >/dev/null 2>run.err; then
  fail "the program started without its sprites"
fi
grep -qF "$prefix/share/tenfold/sprites" run.err || fail "the error does not name the prefix's sprites: $(cat run.err)"
echo "installed under a fresh prefix: $(wc -l <"$work/installed") files, all checks passed"
