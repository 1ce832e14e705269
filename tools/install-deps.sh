#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Sorvane needs.
# Idempotent: packages already present are left alone. Run as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git python3 python3-pil
  # Qt 5
  qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev
  qttools5-dev qttools5-dev-tools libqt5opengl5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-controls qml-module-qtquick-layouts qml-module-qtquick-dialogs
  qml-module-qt-labs-calendar qml-module-qt-labs-platform qml-module-qttest
  qml-module-qtgraphicaleffects qml-module-qtqml-models2
  # media, workbooks, compression
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  libquazip5-dev zlib1g-dev libxlsxwriter-dev
  # headless runs, network fence, independent peers
  xvfb xauth x11-apps imagemagick iproute2 util-linux libc-bin xdotool
  # the start-up benchmark watches the X server itself and pairs the program with an empty window
  libxcb1-dev qmlscene
  # glyphs for every language of the user interface
  fonts-noto-core fonts-noto-cjk fonts-noto-ui-core fonts-tibetan-machine fonts-dejavu-core
  # sources of the built-in fonts (tools/gen_fonts.py)
  python3-fonttools fonts-wqy-microhei fonts-lxgw-wenkai
  # the lunar year table (tools/gen_lunar_table.py) and its independent peer
  python3-ephem python3-lunardate
  # independent workbook writers for the import's fixtures (with libxlsxwriter-dev above)
  python3-openpyxl libreoffice-calc-nogui
  # the About page's QR code (tools/gen_qr.sh) and a reader that checks it
  qrencode zbar-tools
  # certificates of the fake SMS endpoint
  openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; refresh them when one of ours is unknown.
if ! apt-cache show "${missing[0]}" >/dev/null 2>&1 || [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v lock)" ]; then
  $SUDO apt-get update -q
fi
if ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
echo "install-deps: installed ${#missing[@]} package(s)"
