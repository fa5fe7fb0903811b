#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n
  libqscintilla2-qt6-dev libsqlite3-dev libzip-dev libsodium-dev pxlib-dev
  fonts-dejavu-core locales sqlite3
  fonts-dejavu-extra fonts-liberation2
  xvfb xauth x11-utils x11-apps imagemagick poppler-utils unzip xdg-utils
  weasyprint zip
  postgresql postgresql-client-15 libqt6sql6-psql libpq-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Hungarian locale for the file dialogs' dates and month names.
if ! locale -a 2>/dev/null | grep -qi '^hu_HU\.utf8$'; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" sed -i 's/^# *hu_HU.UTF-8 UTF-8/hu_HU.UTF-8 UTF-8/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
