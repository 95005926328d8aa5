#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Restiq Alarm needs.
# Does nothing (and needs no network) when all of them are already installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins libxcb1-dev libsndfile1-dev
  # how long the user has been away, from the X screen saver extension and from Wayland
  # compositors' idle notifications (the client and server libraries, wayland-scanner and the
  # protocol descriptions it generates the code from)
  libxcb-screensaver0-dev libwayland-dev libwayland-bin wayland-protocols
  # Qt's Wayland window-system plugin: without it a Wayland session with no XWayland cannot start
  # the program at all
  qt6-wayland
  fonts-dejavu-core
  # translations: lupdate/lrelease and their CMake functions, and Qt's own German texts
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  # GSettings (GIO), for GNOME's switch for notification banners
  libglib2.0-dev
  # the accessibility test turns Qt's accessibility on as a screen reader would (Qt's platform API)
  qt6-base-private-dev
  # the real program on a virtual desktop
  xvfb icewm xdotool wmctrl x11-utils imagemagick dbus
  # a window of another program to make full screen
  xterm
  # two monitors on the virtual screen
  x11-xserver-utils
  # other desktops: XFCE's window manager and panel (a StatusNotifierItem tray), a Wayland
  # compositor with and without XWayland, and the tools that watch the program on them
  xfwm4 xfce4-panel weston xwayland dbus-bin strace
  # dbus-launch, with which libdbus starts a bus of its own: the test that no run of the program
  # leaves one behind needs it there to mean anything
  dbus-x11
  # sound checks and a faked clock
  pulseaudio pulseaudio-utils sox libfaketime
  # hostile settings files: the same binary junk in every run
  openssl
  # the installed files and the Debian package: validators, SVG rendering, lintian;
  # GLib's launcher starts the session entry as desktops do
  desktop-file-utils appstream librsvg2-bin dpkg-dev file lintian libglib2.0-bin
  # fuzzing: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
