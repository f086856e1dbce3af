#!/usr/bin/env bash
# Packs the Windows build into dalvi-display-setup-<version>.exe with NSIS
# (Debian's makensis) and prints the installer's path as its last line.
#
#   packaging/windows/package.sh        (scripts/windows package runs it)
#
# Input: the cross-build in ${WIN_BUILD_DIR:-build-windows} (scripts/windows
# build) and the toolchain prefix ${DALVI_WIN_CACHE:-~/.cache/dalvi-windows}/prefix.
# The installation is laid out in <build>/package/staging: `cmake --install`
# (the executable, stripped, and qt.conf), then around it what it needs from
# the prefix and the compiler: the DLLs it imports, walked through every file
# (`objdump -p`), the plugins Qt loads at run time (Windows platform, picture
# formats, the TLS backend with OpenSSL), the QML modules its views import
# (qmlimportscanner over our QML), the Roboto faces it draws with and the
# settings template. The debug information of the executable is kept beside
# the installer (dalvi_display.exe.debug), for reading a crash's addresses.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/packaging/windows
BUILD=${WIN_BUILD_DIR:-build-windows}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
CACHE=${DALVI_WIN_CACHE:-$HOME/.cache/dalvi-windows}
PREFIX=$CACHE/prefix
TRIPLE=x86_64-w64-mingw32
say() { echo "package: $*" >&2; }
die() { say "$*"; exit 1; }

[ -d "$PREFIX/bin" ] || die "no Windows toolchain in $PREFIX: run scripts/windows toolchain first"
[ -f "$BUILD/CMakeCache.txt" ] || die "no Windows build in $BUILD: run scripts/windows build first"
missing=()
command -v makensis >/dev/null || missing+=(nsis)
command -v "$TRIPLE-objdump" >/dev/null || missing+=(binutils-mingw-w64-x86-64)
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
QMLSCANNER=/usr/lib/qt6/libexec/qmlimportscanner
[ -x "$QMLSCANNER" ] || die "qmlimportscanner is missing (Debian package qt6-declarative-dev-tools)"
FONTS=/usr/share/fonts/truetype/roboto/unhinted
[ -d "$FONTS" ] || die "Roboto is missing (Debian package fonts-roboto-unhinted)"

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || die "no project version in $BUILD/CMakeCache.txt"
OUT=$BUILD/package
STAGE=$OUT/staging
INSTALLER=$OUT/dalvi-display-setup-$VERSION.exe

say "building the display ($BUILD)"
cmake --build "$BUILD" --target dalvi_display >&2
rm -rf "$STAGE"
mkdir -p "$STAGE"
cmake --install "$BUILD" --prefix "$STAGE" >&2
EXE=$STAGE/dalvi_display.exe
[ -f "$EXE" ] || die "cmake --install left no dalvi_display.exe"
# The executable ships without its debug information, which stays here,
# linked by name, for reading the addresses of a crash report.
"$TRIPLE-objcopy" --only-keep-debug "$EXE" "$OUT/dalvi_display.exe.debug"
"$TRIPLE-strip" --strip-debug --strip-unneeded "$EXE"
(cd "$OUT" && "$TRIPLE-objcopy" --add-gnu-debuglink=dalvi_display.exe.debug "$EXE")

# --- plugins Qt loads by name, never imported: the Windows platform, the
# picture formats the views show, and TLS. The TLS backend is OpenSSL, as in
# the tests under wine; its libraries are loaded by name too.
copy_plugin() { # folder/name (without .dll)
  local src=$PREFIX/plugins/$1.dll
  [ -f "$src" ] || die "plugin $1 is missing in $PREFIX/plugins"
  mkdir -p "$STAGE/$(dirname "$1")"
  cp "$src" "$STAGE/$1.dll"
}
for p in platforms/qwindows imageformats/qsvg imageformats/qjpeg imageformats/qgif \
         imageformats/qwebp imageformats/qtiff imageformats/qico tls/qopensslbackend; do
  copy_plugin "$p"
done
for lib in libssl-3-x64.dll libcrypto-3-x64.dll; do
  f=$(find "$PREFIX/bin" "$PREFIX/lib" -maxdepth 1 -name "$lib" 2>/dev/null | head -n 1)
  [ -n "$f" ] || die "$lib is missing in $PREFIX"
  cp "$f" "$STAGE/"
done

# --- the QML modules our views import, found by the scanner, with the
# modules those depend on. A module folder is copied without the modules
# nested in it (each of those is listed on its own when imported).
copy_module() { # source folder, target folder
  mkdir -p "$2"
  local f
  for f in "$1"/*; do
    if [ -d "$f" ]; then
      # Nested modules are listed on their own; designer/ is for design tools.
      [ -f "$f/qmldir" ] || [ "$(basename "$f")" = designer ] || copy_module "$f" "$2/$(basename "$f")"
    else
      case "$f" in *.qmltypes|*.debug|*.a|*.prl) continue ;; esac
      cp "$f" "$2/"
    fi
  done
}
mapfile -t qml_files < <(find "$ROOT/qml" "$ROOT/src" -name '*.qml' 2>/dev/null | sort)
[ ${#qml_files[@]} -gt 0 ] || die "no QML files found under qml/ or src/"
"$QMLSCANNER" -qmlFiles "${qml_files[@]}" -importPath "$PREFIX/qml" >"$OUT/qml-imports.json"
mapfile -t modules < <(python3 - "$OUT/qml-imports.json" "$PREFIX/qml" <<'EOF'
import json, os, sys
prefix = os.path.realpath(sys.argv[2])
for entry in json.load(open(sys.argv[1])):
    path = entry.get("path")
    if entry.get("type") == "module" and path and os.path.realpath(path).startswith(prefix + os.sep):
        print(os.path.relpath(os.path.realpath(path), prefix))
EOF
)
[ ${#modules[@]} -gt 0 ] || die "the scanner found no QML module in $PREFIX/qml"
for m in $(printf '%s\n' "${modules[@]}" | sort -u); do
  copy_module "$PREFIX/qml/$m" "$STAGE/qml/$m"
done

# --- every DLL imported by what is staged, from the prefix or the compiler's
# runtime; names found nowhere there are Windows' own.
runtime_dirs=("$PREFIX/bin" "$PREFIX/lib")
for lib in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  f=$("$TRIPLE-g++-posix" -print-file-name="$lib")
  [ -f "$f" ] && runtime_dirs+=("$(dirname "$f")")
done
runtime_dirs+=("/usr/$TRIPLE/lib")
declare -A seen=()
system_dlls=()
walk() { # a staged file
  local name dir found
  while read -r name; do
    local key=${name,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    found=""
    for dir in "${runtime_dirs[@]}"; do
      [ -f "$dir/$name" ] && { found=$dir/$name; break; }
    done
    if [ -z "$found" ]; then
      system_dlls+=("$name")
    elif [ ! -f "$STAGE/$name" ]; then
      cp "$found" "$STAGE/$name"
      walk "$STAGE/$name"
    fi
  done < <("$TRIPLE-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p')
}
while read -r f; do
  seen[$(basename "${f,,}")]=1
done < <(find "$STAGE" -iname '*.dll' -o -iname '*.exe')
while read -r f; do walk "$f"; done < <(find "$STAGE" -iname '*.dll' -o -iname '*.exe' | sort)
say "provided by Windows: $(printf '%s\n' "${system_dlls[@]}" | sort -fu | tr '\n' ' ')"
# Libraries from the prefix carry debug information that only fills the installer.
find "$STAGE" -iname '*.dll' -exec "$TRIPLE-strip" --strip-debug {} +

# --- the faces the design falls back to (Apache License 2.0, beside them)
mkdir -p "$STAGE/fonts"
cp "$FONTS"/RobotoTTF/Roboto-{Thin,Light,Regular,Medium,Bold,Black}.ttf "$STAGE/fonts/"
cp "$FONTS"/RobotoCondensed-{Light,Regular,Medium,Bold}.ttf "$STAGE/fonts/"
[ -f /usr/share/doc/fonts-roboto-unhinted/copyright ] &&
  cp /usr/share/doc/fonts-roboto-unhinted/copyright "$STAGE/fonts/LICENSE-Roboto.txt"

# --- the settings template (Windows line endings, for Notepad) and the icon
sed 's/$/\r/' "$HERE/settings.ini" >"$OUT/settings.template.ini"

# --- the installer: one File line per staged file, one Delete line each
# for the uninstaller, folders removed deepest first and only when empty.
python3 - "$STAGE" "$OUT/files.nsh" "$OUT/unfiles.nsh" <<'EOF'
import os, sys
stage, files, unfiles = sys.argv[1:]
def nsis(text):
    return text.replace("$", "$$").replace('"', '$\\"')
dirs, lines, undo = [], [], []
for top, subdirs, names in sorted(os.walk(stage)):
    subdirs.sort()
    rel = os.path.relpath(top, stage)
    win = "" if rel == "." else "\\" + rel.replace("/", "\\")
    if rel != ".":
        dirs.append(win)
    lines.append(f'SetOutPath "$INSTDIR{nsis(win)}"')
    for name in sorted(names):
        lines.append(f'File "{nsis(os.path.join(top, name))}"')
        undo.append(f'Delete "$INSTDIR{nsis(win)}\\{nsis(name)}"')
for d in sorted(dirs, key=lambda d: -d.count("\\")):
    undo.append(f'RMDir "$INSTDIR{nsis(d)}"')
open(files, "w").write("\n".join(lines) + "\n")
open(unfiles, "w").write("\n".join(undo) + "\n")
EOF
rm -f "$INSTALLER"
say "compiling the installer"
makensis -V2 \
  -DVERSION="$VERSION" -DICON="$HERE/dalvi_display.ico" \
  -DSETTINGS_TEMPLATE="$OUT/settings.template.ini" \
  -DFILES="$OUT/files.nsh" -DUNFILES="$OUT/unfiles.nsh" -DOUTFILE="$INSTALLER" \
  "$HERE/installer.nsi" >&2
[ -f "$INSTALLER" ] || die "makensis wrote no installer"
say "$(find "$STAGE" -type f | wc -l) files, $(du -sh "$STAGE" | cut -f1) installed; installer $(du -h "$INSTALLER" | cut -f1)"
echo "$INSTALLER"
