#!/usr/bin/env bash
# Installe ce qui manque, construit et ouvre la fenêtre de l'application.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$racine"
./scripts/dependances.sh
./scripts/construire.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun affichage graphique n'est disponible (DISPLAY et WAYLAND_DISPLAY sont vides)."
  echo "Lancez ./run.sh depuis une session de bureau, ou sous un écran virtuel : xvfb-run -a ./run.sh"
  exit 1
fi
exec ./build/kaloma-ptme "$@"
