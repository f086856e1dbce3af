#!/usr/bin/env bash
# The installer under wine, as a technician would use it, in a wine prefix of
# its own that is thrown away afterwards:
#   1. a silent install (/S) into the fresh prefix lays out the program, the
#      settings template, the Start-menu entry and the logon entry;
#   2. the installed program starts, with the Windows platform plugin on a
#      private Xvfb, reaches its first frame and speaks TLS with the backend
#      it ships;
#   3. a second install over it, while it runs, closes it cleanly and keeps
#      the settings file as the technician left it;
#   4. a silent uninstall removes the program, its shortcut and logon entry
#      and keeps the settings, the stored pairing and the log file.
#
#   packaging/windows/test_installer.sh [INSTALLER]
#
# Without an argument it tests the newest installer in
# ${WIN_BUILD_DIR:-build-windows}/package. Prints one line per check and
# "N passed, N failed"; exits non-zero when a check failed. KEEP=1 keeps the
# wine prefix and prints where it is.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${WIN_BUILD_DIR:-build-windows}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
INSTALLER=${1:-$(ls -t "$BUILD"/package/dalvi-display-setup-*.exe 2>/dev/null | head -n 1)}
[ -n "$INSTALLER" ] && [ -f "$INSTALLER" ] || { echo "test_installer: no installer (run scripts/windows package)" >&2; exit 2; }
INSTALLER=$(cd "$(dirname "$INSTALLER")" && pwd)/$(basename "$INSTALLER")
for tool in wine wineserver Xvfb openssl python3; do
  command -v "$tool" >/dev/null || { echo "test_installer: $tool is missing" >&2; exit 2; }
done

WORK=$(mktemp -d -t dalvi-installer-test-XXXXXX)
export WINEPREFIX=$WORK/prefix WINEARCH=win64 WINEDEBUG=-all
# No prompts for wine's .NET and HTML engines: the display needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
XVFB_PID=""
cleanup() {
  wineserver -k 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  if [ "${KEEP:-0}" = 1 ]; then echo "test_installer: kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

passed=0 failed=0
check() { # description, command...
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"; passed=$((passed + 1))
  else
    echo "FAIL $what"; failed=$((failed + 1))
  fi
}
contains() { grep -qF -- "$2" "$1" 2>/dev/null; }
lacks() { [ ! -e "$1" ]; }
reg_value() { # key, value name: prints the data, fails when absent
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | grep .
}
logon_entry() { reg_value "$RUN_KEY" "Dalvi Display" | grep -qi 'dalvi_display\.exe'; }
no_logon_entry() { ! reg_value "$RUN_KEY" "Dalvi Display" >/dev/null; }
listed() { reg_value "$UNINSTALL_KEY" DisplayVersion >/dev/null; }
run_wine() { # wine and everything it started have ended
  wine "$@" >>"$WORK/wine.log" 2>&1
  local status=$?
  wineserver -w
  return $status
}

exec 3>"$WORK/xvfb.display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$WORK/xvfb.display" ] && break; sleep 0.1; done
[ -s "$WORK/xvfb.display" ] || { echo "test_installer: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n 1 "$WORK/xvfb.display")"

echo "test_installer: $(basename "$INSTALLER") in a fresh wine prefix"
wineboot -i >>"$WORK/wine.log" 2>&1
wineserver -w
USER_DIR=$WINEPREFIX/drive_c/users/$(id -un)
[ -d "$USER_DIR" ] || USER_DIR=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
PROGRAM=$USER_DIR/AppData/Local/Programs/Dalvi\ Display
SETTINGS=$USER_DIR/AppData/Local/Dalvi/dalvi-display/settings.ini
STORAGE=$USER_DIR/AppData/Roaming/Dalvi/dalvi-display/storage.ini
SHORTCUT=$USER_DIR/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Dalvi\ Display.lnk
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\DalviDisplay'

# --- 1. silent install
check "silent install ends with status 0" run_wine "$INSTALLER" /S
check "the program is installed" test -f "$PROGRAM/dalvi_display.exe"
check "Qt's Windows platform plugin is installed" test -f "$PROGRAM/platforms/qwindows.dll"
check "the Roboto faces are installed" test -f "$PROGRAM/fonts/Roboto-Regular.ttf"
check "the uninstaller is installed" test -f "$PROGRAM/uninstall.exe"
check "the commented settings template is written" contains "$SETTINGS" "oauth_password="
check "the Start-menu entry is made" test -f "$SHORTCUT"
check "the display starts at logon" logon_entry
check "Windows lists it among installed programs" listed

# --- 2. the installed program reaches its first frame. Wine hands DALVI_*
# variables on as they are; Qt's own need the WINE prefix (WINEQT_...).
# Quick's Direct3D path fails under wine's shader compiler: the software one.
(cd "$PROGRAM" && timeout 180 env DALVI_EXIT_AFTER_FIRST_FRAME=1 DALVI_LOG_STDOUT=1 \
   WINEQT_QUICK_BACKEND=software WINEQT_FORCE_STDERR_LOGGING=1 \
   wine ./dalvi_display.exe >"$WORK/display.log" 2>&1)
status=$?
wineserver -w
check "the installed program leaves after its first frame with status 0 (was $status)" test "$status" = 0
check "the installed program reached its first frame" contains "$WORK/display.log" "Первый кадр через"
check "it read the installed settings file" contains "$WORK/display.log" "Файл настроек прочитан"
check "it stored its state in the user's data folder" test -f "$STORAGE"

# --- 2b. the installed program speaks TLS with what it ships (Qt's OpenSSL
# backend and OpenSSL's libraries): its log push to a local HTTPS server with
# a self-signed certificate fails verification, which takes a working TLS
# stack; without one Qt fails before any handshake.
TLS=$WORK/tls
mkdir -p "$TLS"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$TLS/key.pem" -out "$TLS/cert.pem" -days 1 \
  -subj /CN=127.0.0.1 >/dev/null 2>&1
python3 - "$TLS" >"$TLS/port" 2>/dev/null <<'PY' &
import os, socket, ssl, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(os.path.join(sys.argv[1], "cert.pem"), os.path.join(sys.argv[1], "key.pem"))
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)
server.settimeout(60)
while True:
    try:
        conn, _ = server.accept()
    except OSError:
        break
    try:
        ctx.wrap_socket(conn, server_side=True).close()
    except (OSError, ssl.SSLError):
        conn.close()
PY
TLS_PID=$!
for _ in $(seq 1 50); do [ -s "$TLS/port" ] && break; sleep 0.1; done
printf 'log_store_url=https://127.0.0.1:%s\r\nlog_store_credential=test:test\r\n' "$(cat "$TLS/port")" >"$TLS/settings.ini"
(cd "$PROGRAM" && DALVI_SETTINGS="Z:${TLS//\//\\}\\settings.ini" DALVI_LOG_SEND_INTERVAL_MS=500 DALVI_LOG_STDOUT=1 \
   WINEQT_QUICK_BACKEND=software wine ./dalvi_display.exe >"$WORK/tls.log" 2>&1) &
for _ in $(seq 1 300); do contains "$WORK/tls.log" "SSL handshake failed" && break; sleep 0.1; done
wineserver -k
kill "$TLS_PID" 2>/dev/null
wait "$TLS_PID" 2>/dev/null
check "the installed program verifies a server's certificate over TLS" contains "$WORK/tls.log" "The certificate is self-signed"

# --- 3. a second install, over a running display, keeps the settings as the
# technician left them; the display it closes ends cleanly, as on Alt+F4,
# with its last connection summary.
marker="; edited by the technician $(date +%s%N)"
echo "$marker" >>"$SETTINGS"
(cd "$PROGRAM" && DALVI_LOG_STDOUT=1 WINEQT_QUICK_BACKEND=software wine ./dalvi_display.exe \
   >"$WORK/running.log" 2>&1; echo $? >"$WORK/running.status") &
for _ in $(seq 1 600); do contains "$WORK/running.log" "Первый кадр через" && break; sleep 0.1; done
check "the display runs before the second install" contains "$WORK/running.log" "Первый кадр через"
wine "$INSTALLER" /S >>"$WORK/wine.log" 2>&1
status=$?
for _ in $(seq 1 300); do [ -s "$WORK/running.status" ] && break; sleep 0.1; done
wineserver -w
check "a second silent install ends with status 0 (was $status)" test "$status" = 0
check "the running display was closed with status 0" test "$(cat "$WORK/running.status" 2>/dev/null)" = 0
check "the closed display wrote its last connection summary" contains "$WORK/running.log" "Сводка состояния подключения"
check "the second install keeps the edited settings" contains "$SETTINGS" "$marker"
check "the program is still installed" test -f "$PROGRAM/dalvi_display.exe"

# --- 4. silent uninstall
check "silent uninstall ends with status 0" run_wine "$PROGRAM/uninstall.exe" /S
check "the program files are removed" lacks "$PROGRAM"
check "the Start-menu entry is removed" lacks "$SHORTCUT"
check "the logon entry is removed" no_logon_entry
check "the uninstall keeps the settings" contains "$SETTINGS" "$marker"
check "the uninstall keeps the stored state" test -f "$STORAGE"

echo "test_installer: $passed passed, $failed failed"
[ "$failed" = 0 ]
