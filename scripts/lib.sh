# shellcheck shell=bash
# Shared by scripts/run, scripts/test and bench/: what the widget needs from Debian and npm, the
# build, and a private X server for machines without a display. Sourced, never run.

ZWC_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZWC_BUILD_DIR="$ZWC_ROOT/build"
# shellcheck disable=SC2034  # used by the scripts that source this file
ZWC_BINARY="$ZWC_BUILD_DIR/zephalo-world-clock"
ZWC_WINDOW_TITLE="Zephalo World Clock"
ZWC_PACKAGE="zephalo-world-clock"
ZWC_APP_ID="app.zephalo.WorldClock"
# npm's notice of a newer npm is no part of the widget's set-up, and reads as a fault among it.
export NPM_CONFIG_UPDATE_NOTIFIER=false

# Every Debian 12 package the project builds, runs and tests with.
ZWC_DEBIAN_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev gettext
  qt6-base-dev qt6-base-private-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  nlohmann-json3-dev libbrotli-dev libgtest-dev
  libxcb1-dev libxcb-keysyms1-dev libxcb-xkb-dev libxcb-shape0-dev libxcb-xfixes0-dev libxcb-sync-dev libx11-dev
  libglib2.0-dev
  librsvg2-bin fonts-dejavu-core
  # face tests and fonts; the Noto fonts draw the Arabic, Japanese and Chinese texts (and the
  # Latin letters the packaged web fonts lack) at run time, so the package depends on them too
  nodejs npm chromium fonts-noto-core fonts-noto-cjk
  # desktop metadata checks; the team file's type, read back as file managers read it
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  # the Debian package: dependencies from the binary, debug symbols split off, its checks
  dpkg-dev binutils file lintian
  # a private X server, its tray, and what observes the window
  xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils x11-xkb-utils trayer dbus-x11
  # private session buses with faked desktop services (tray watcher, portals), and the
  # accessibility tree as a screen reader sees it
  dbus-daemon python3-dbus python3-gi at-spi2-core python3-pyatspi
  # an iCalendar reader of its own, for the meeting files the widget writes
  python3-icalendar
  # GNOME's custom-shortcut settings schema and the gsettings tool that reads them back; a
  # compositing manager to start and stop under the widget
  gnome-settings-daemon-common libglib2.0-bin xcompmgr
)
# Installed without their recommendations (metacity's pull in a whole desktop): a window manager
# that prevents focus stealing, and a GTK window to work in, for the focus tests.
ZWC_LEAN_PACKAGES=(metacity gir1.2-gtk-3.0)
# Only the tests in real desktop sessions (tests/sessions/) need these, and scripts/test installs
# them: KDE Plasma on Wayland and X11 (KWin, the panel, kded's tray watcher, KDE's global shortcut
# service and portal), GNOME Shell with its tray extension and media-keys daemon, and what builds
# the small client that types through KWin's fake-input protocol.
ZWC_SESSION_PACKAGES=(
  kwin-wayland kwin-x11 plasma-workspace kded5 libkf5globalaccel-bin xwayland
  xdg-desktop-portal xdg-desktop-portal-kde qml-module-org-kde-kcm qml-module-org-kde-kquickcontrols
  gnome-shell gnome-shell-extension-appindicator xdg-desktop-portal-gnome gnome-settings-daemon
  plasma-wayland-protocols libwayland-dev libwayland-bin
)
# Only the benchmarks need these: the native world clock measured side by side with the widget.
ZWC_BENCH_PACKAGES=(gnome-clocks libglib2.0-bin dbus)

zwc_say() { printf '==> %s\n' "$*"; }

zwc_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Prints the packages of the list that are not installed. Node and npm count as present when their
# commands exist: a newer Node.js from elsewhere bundles npm and conflicts with Debian's npm.
zwc_missing_packages() {
  local pkg
  for pkg in "$@"; do
    case "$pkg" in
      nodejs) command -v node >/dev/null 2>&1 && continue ;;
      npm) command -v npm >/dev/null 2>&1 && continue ;;
    esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed'; then
      echo "$pkg"
    fi
  done
}

# Installs what is missing of the main list and of any extra lists named as arguments.
zwc_install_debian_packages() {
  local missing
  local lean
  mapfile -t missing < <(zwc_missing_packages "${ZWC_DEBIAN_PACKAGES[@]}" "$@")
  mapfile -t lean < <(zwc_missing_packages "${ZWC_LEAN_PACKAGES[@]}")
  if [ "${#missing[@]}" -eq 0 ] && [ "${#lean[@]}" -eq 0 ]; then
    zwc_say "Debian packages: all present"
    return 0
  fi
  local all=("${missing[@]}" "${lean[@]}")
  zwc_say "Installing Debian packages: ${all[*]}"
  zwc_as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  if [ "${#missing[@]}" -gt 0 ]; then
    zwc_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  fi
  if [ "${#lean[@]}" -gt 0 ]; then
    zwc_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${lean[@]}"
  fi
}

# npm packages (fonts, the browser driver) from the committed lock, when missing or stale.
zwc_install_npm_packages() {
  local modules="$ZWC_ROOT/node_modules" lock="$ZWC_ROOT/package-lock.json"
  if [ -d "$modules" ] && ! [ "$lock" -nt "$modules" ]; then
    zwc_say "npm packages: up to date"
    return 0
  fi
  zwc_say "Installing npm packages from package-lock.json"
  (cd "$ZWC_ROOT" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --no-update-notifier)
  touch "$modules"
}

zwc_install_all() {
  zwc_install_debian_packages "$@"
  zwc_install_npm_packages
}

zwc_build() {
  zwc_say "Building into $ZWC_BUILD_DIR"
  cmake -S "$ZWC_ROOT" -B "$ZWC_BUILD_DIR" -G Ninja
  cmake --build "$ZWC_BUILD_DIR" --parallel "$(nproc)"
}

# The web engine's own sandbox cannot start as root; only then is it switched off.
zwc_sandbox_env() {
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}

# PIDs this shell started and must end: stopped in reverse order by zwc_stop_started.
ZWC_STARTED_PIDS=()

zwc_stop_started() {
  local i pid
  for ((i = ${#ZWC_STARTED_PIDS[@]} - 1; i >= 0; i--)); do
    pid="${ZWC_STARTED_PIDS[$i]}"
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
  ZWC_STARTED_PIDS=()
}

# Starts a private X server on a display number it picks itself, plus a system tray on it unless
# $2 is "notray", and exports DISPLAY. Logs go to $1 (a folder).
zwc_start_xvfb() {
  local logdir="$1" display_file i
  mkdir -p "$logdir"
  display_file="$logdir/xvfb.display"
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
    3>"$display_file" >"$logdir/xvfb.log" 2>&1 &
  ZWC_STARTED_PIDS+=("$!")
  local xvfb_pid=$!
  for i in $(seq 1 200); do
    [ -s "$display_file" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb failed to start; see $logdir/xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  if ! [ -s "$display_file" ]; then
    echo "Xvfb did not report a display in time" >&2
    return 1
  fi
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY
  zwc_say "Private X server on $DISPLAY"
  # A notification area for the widget's tray icon (XEmbed), as a desktop panel would offer.
  # The end-to-end tests bring their own tray where they need one.
  [ "${2:-}" = notray ] && return 0
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    >"$logdir/trayer.log" 2>&1 &
  ZWC_STARTED_PIDS+=("$!")
}

# Waits until a window titled like the widget is mapped; prints its id. $1 = timeout in seconds.
zwc_wait_for_window() {
  local deadline=$((SECONDS + $1)) wid
  while [ "$SECONDS" -lt "$deadline" ]; do
    wid="$(xdotool search --onlyvisible --name "^${ZWC_WINDOW_TITLE}\$" 2>/dev/null | head -n 1)"
    if [ -n "$wid" ]; then
      echo "$wid"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Writes a PNG of the screen around the window $1 to $2.
zwc_screenshot() {
  local wid="$1" out="$2" key value x=0 y=0 w=0 h=0 margin=24
  while IFS='=' read -r key value; do
    case "$key" in
      X) x="$value" ;; Y) y="$value" ;; WIDTH) w="$value" ;; HEIGHT) h="$value" ;;
    esac
  done < <(xdotool getwindowgeometry --shell "$wid")
  xwd -root -silent -out "$out.xwd"
  node "$ZWC_ROOT/tools/xwd-to-png.mjs" "$out.xwd" "$out" \
    --crop "$((x - margin)),$((y - margin)),$((w + 2 * margin)),$((h + 2 * margin))"
  rm -f "$out.xwd"
}
