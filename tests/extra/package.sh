#!/usr/bin/env bash
# time-limit: 2700
# The Debian package end to end. Builds it with scripts/package (release build, lintian). Then, as
# root: installs it with apt-get, checks its file list, starts the installed widget on a private X
# server and waits for its window, switches on "Launch at login" in its settings panel and checks
# that the autostart entry runs /usr/bin/zephalo-world-clock, removes the package with apt-get and
# checks that none of its files is left. Without root only the build and lintian part runs.
set -euo pipefail

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

INSTALLED_BINARY=/usr/bin/$ZWC_PACKAGE
WORK=""
INSTALLED=false

cleanup() {
  trap - EXIT INT TERM
  zwc_stop_started
  if $INSTALLED; then
    timeout 300 env DEBIAN_FRONTEND=noninteractive apt-get remove -y "$ZWC_PACKAGE" >/dev/null 2>&1 || true
  fi
  if [ -n "$WORK" ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

installed() {
  dpkg-query -W -f='${Status}' "$ZWC_PACKAGE" 2>/dev/null | grep -q 'ok installed'
}

build_package() {
  local start=$SECONDS
  timeout 2400 "$ZWC_ROOT/scripts/package" || fail "scripts/package failed"
  zwc_say "scripts/package took $((SECONDS - start)) s"
  DEB="$(ls "$ZWC_BUILD_DIR/${ZWC_PACKAGE}_"*"_$(dpkg --print-architecture).deb")"
  [ -f "$DEB" ] || fail "no package in $ZWC_BUILD_DIR"
  zwc_say "Package $(basename "$DEB"): $(du -k "$DEB" | cut -f1) KiB," \
    "installed size $(dpkg-deb -f "$DEB" Installed-Size) KiB"
}

install_package() {
  installed && fail "$ZWC_PACKAGE is already installed here; remove it first"
  INSTALLED=true
  timeout 600 env DEBIAN_FRONTEND=noninteractive apt-get install -y "$DEB" \
    || fail "apt-get install failed"
  installed || fail "$ZWC_PACKAGE is not installed after apt-get install"
}

# The installed files: exactly the program, its desktop metadata, the team file's type, icons,
# manual and documents.
check_file_list() {
  dpkg -L "$ZWC_PACKAGE" >"$WORK/files"
  local expected=(
    "$INSTALLED_BINARY"
    "/usr/share/applications/$ZWC_APP_ID.desktop"
    "/usr/share/metainfo/$ZWC_APP_ID.metainfo.xml"
    "/usr/share/mime/packages/$ZWC_APP_ID.xml"
    "/usr/share/icons/hicolor/scalable/apps/$ZWC_APP_ID.svg"
    "/usr/share/man/man1/$ZWC_PACKAGE.1.gz"
    "/usr/share/doc/$ZWC_PACKAGE/copyright"
    "/usr/share/doc/$ZWC_PACKAGE/changelog.gz"
    "/usr/share/doc/$ZWC_PACKAGE/README.md"
  )
  local size path
  for size in 16 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$ZWC_APP_ID.png")
  done
  for path in "${expected[@]}"; do
    grep -qxF "$path" "$WORK/files" || fail "dpkg -L lacks $path"
    [ -f "$path" ] || fail "$path is listed but missing"
  done
  if grep -q '^/usr/local' "$WORK/files"; then fail "files under /usr/local"; fi
  local stray
  stray="$(grep -vE "^/usr/(bin/$ZWC_PACKAGE|share/(applications|metainfo|mime/packages|icons|man|doc)(/|$))|^/usr/share/mime$|^/\.?$|^/usr(/bin|/share)?$" \
    "$WORK/files" || true)"
  [ -z "$stray" ] || fail "unexpected files: $stray"
  file -b "$INSTALLED_BINARY" | grep -q ', stripped' || fail "$INSTALLED_BINARY is not stripped"
  desktop-file-validate "/usr/share/applications/$ZWC_APP_ID.desktop" \
    || fail "installed desktop entry invalid"
  appstreamcli validate --no-net "/usr/share/metainfo/$ZWC_APP_ID.metainfo.xml" \
    || fail "installed metainfo invalid"
  while IFS= read -r path; do [ -d "$path" ] || echo "$path"; done <"$WORK/files" >"$WORK/owned"
  zwc_say "dpkg -L: $(wc -l <"$WORK/owned") files, all expected, none under /usr/local"
}

# A private session bus with its accessibility bus, for the widget and the screen reader's side.
start_accessibility_bus() {
  local info
  info="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)" || fail "no session bus"
  BUS_ADDRESS="$(sed -n 1p <<<"$info")"
  ZWC_STARTED_PIDS+=("$(sed -n 2p <<<"$info")")
  DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS" /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >"$WORK/atspi.log" 2>&1 &
  ZWC_STARTED_PIDS+=("$!")
}

# Starts the installed widget with a fresh home and its accessibility on. It offers no DevTools
# endpoint, whatever the environment asks: QTWEBENGINE_REMOTE_DEBUGGING is set to show it.
start_installed() {
  mkdir -p "$WORK"/{home,config,data,cache,tmp}
  mkdir -m 700 "$WORK/runtime"
  (
    cd "$WORK/home"
    export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" \
      XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime" TMPDIR="$WORK/tmp" \
      DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      QTWEBENGINE_CHROMIUM_FLAGS=--force-renderer-accessibility \
      QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:9333
    exec "$INSTALLED_BINARY"
  ) >"$WORK/widget.log" 2>&1 &
  APP_PID=$!
  ZWC_STARTED_PIDS+=("$APP_PID")
}

check_widget_and_login() {
  zwc_start_xvfb "$WORK/x" notray
  zwc_sandbox_env
  start_accessibility_bus
  start_installed
  local wid
  wid="$(zwc_wait_for_window 90)" || { cat "$WORK/widget.log" >&2; fail "no window within 90 s"; }
  zwc_say "The installed widget shows its window ($wid)"
  if (exec 3<>/dev/tcp/127.0.0.1/9333) 2>/dev/null; then fail "the installed widget offers DevTools"; fi
  DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS" timeout 120 /usr/bin/python3 \
    "$ZWC_ROOT/tests/extra/switch-login.py" "$APP_PID" "$wid" || fail "could not switch on launch at login"
  local entry="$WORK/config/autostart/$ZWC_APP_ID.desktop"
  timeout 10 bash -c "until [ -f '$entry' ]; do sleep 0.1; done" || fail "no autostart entry"
  grep -qxF "Exec=$INSTALLED_BINARY" "$entry" || fail "autostart Exec is not $INSTALLED_BINARY: $(cat "$entry")"
  desktop-file-validate "$entry" || fail "autostart entry invalid"
  zwc_say "Launch at login writes Exec=$INSTALLED_BINARY"
  kill -TERM "$APP_PID"
  timeout 20 tail --pid="$APP_PID" -f /dev/null || fail "the widget did not end on SIGTERM"
}

remove_package() {
  timeout 300 env DEBIAN_FRONTEND=noninteractive apt-get remove -y "$ZWC_PACKAGE" \
    || fail "apt-get remove failed"
  INSTALLED=false
  installed && fail "$ZWC_PACKAGE still installed"
  local path left=()
  while IFS= read -r path; do
    if [ -e "$path" ]; then left+=("$path"); fi
  done <"$WORK/owned"
  if [ -e "/usr/share/doc/$ZWC_PACKAGE" ]; then left+=("/usr/share/doc/$ZWC_PACKAGE"); fi
  [ "${#left[@]}" -eq 0 ] || fail "left after removal: ${left[*]}"
  zwc_say "apt-get remove left none of its files"
}

main() {
  build_package
  if [ "$(id -u)" -ne 0 ]; then
    zwc_say "Not root: install, start and removal of the package skipped"
    exit 0
  fi
  WORK="$(mktemp -d "${TMPDIR:-/tmp}/zwc-package-XXXXXX")"
  install_package
  check_file_list
  check_widget_and_login
  remove_package
}

main
