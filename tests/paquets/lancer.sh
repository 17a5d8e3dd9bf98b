#!/usr/bin/env bash
# Suite « paquets » : construit le .deb et l'installation Windows, puis installe, lance et retire chacun.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$racine"
version="$(node -p "require('./client/package.json').version")"
cibles=(deb)
if [ -x scripts/construire-windows.sh ] || [ -n "${KALOMA_EXE_WINDOWS:-}" ]; then
  cibles+=(windows)
else
  echo "AVERTISSEMENT : scripts/construire-windows.sh absent, l'installation Windows n'est ni construite ni vérifiée." >&2
fi
./scripts/paquets.sh "${cibles[@]}"
tests/paquets/deb.sh "dist-paquets/kaloma-ptme_${version}_amd64.deb" "$version"
if [[ " ${cibles[*]} " == *" windows "* ]]; then
  tests/paquets/windows.sh "dist-paquets/KALOMA-PTME-${version}-installation.exe" "$version"
fi
