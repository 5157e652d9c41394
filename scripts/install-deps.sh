#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the suite.
# Only missing packages are installed; through sudo when not root.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config gettext
    qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-translations-l10n
    zlib1g-dev libdeflate-dev libssl-dev nettle-dev libpcre2-dev libacl1-dev libudev-dev
    # test peers and tools the tests drive
    gzip zip unzip p7zip-full pigz inotify-tools rsync python3 python3-dbusmock dbus
    python3-aiosmtpd python3-cryptography desktop-file-utils xauth xvfb poppler-utils openssl swaks
    # fonts for offscreen rendering and printed pages
    fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
