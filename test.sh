#!/usr/bin/env bash
# Installe ce qui manque, construit, puis lance toutes les suites ; échoue à la première suite en échec.
# Usage : ./test.sh [hote|client|e2e|paquets|windows]...   (sans argument : tout)
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$racine"
suites=("$@")
[ "${#suites[@]}" -eq 0 ] && suites=(hote client e2e windows paquets)

./scripts/dependances.sh
./scripts/construire.sh

for suite in "${suites[@]}"; do
  case "$suite" in
    hote)
      echo "== Suite hôte (CTest) =="
      # Un affichage virtuel pour les tests de la fenêtre ; les autres l'ignorent.
      (cd build && dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" ctest --output-on-failure --timeout 600)
      ;;
    client)
      echo "== Suite client (Vitest) =="
      (cd client && npx vitest run)
      ;;
    e2e)
      echo "== Suite navigateur (Chromium) =="
      (cd client && npx vitest run --config vitest.e2e.config.ts)
      ;;
    paquets)
      echo "== Suite paquets (.deb installé par apt-get, installation Windows sous Wine) =="
      tests/paquets/lancer.sh
      ;;
    windows)
      echo "== Suite Windows (exe MinGW sous Wine) =="
      ./scripts/construire-windows.sh
      ./tests/windows/suite.sh
      ;;
    *) echo "Suite inconnue : $suite" >&2; exit 2 ;;
  esac
done
echo "Toutes les suites demandées sont passées."
