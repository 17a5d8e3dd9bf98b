#!/usr/bin/env bash
# Installe uniquement ce qui manque (paquets Debian, modules npm du client).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

paquets=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev
  libgtest-dev googletest
  xdg-utils xvfb xauth x11-utils webkit2gtk-driver dbus
  chromium poppler-utils imagemagick
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev zlib1g-dev wine64 wine nsis osslsigncode
  lintian desktop-file-utils appstream man-db
  nodejs npm
)

manquants=()
for p in "${paquets[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    manquants+=("$p")
  fi
done
# Node.js déjà présent hors Debian : ne pas le remplacer.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtres=()
  for p in "${manquants[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtres+=("$p"); done
  manquants=("${filtres[@]}")
fi

if [ "${#manquants[@]}" -gt 0 ]; then
  echo "Installation des paquets manquants : ${manquants[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=300 update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=300 install -y -q "${manquants[@]}"
fi

# Modules npm : réinstallés seulement si le verrou a changé depuis la dernière installation.
cd "$racine/client"
empreinte="$(sha256sum package-lock.json | cut -d' ' -f1)"
if [ ! -f node_modules/.empreinte-verrou ] || [ "$(cat node_modules/.empreinte-verrou)" != "$empreinte" ]; then
  echo "Installation des modules npm du client"
  npm ci --no-audit --no-fund
  echo "$empreinte" > node_modules/.empreinte-verrou
fi
