#!/usr/bin/env bash
# Construit le client puis l'hôte (qui embarque client/dist). Réutilise le dossier build/.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
type_construction="${KALOMA_BUILD_TYPE:-RelWithDebInfo}"
dossier="${KALOMA_BUILD_DIR:-build}"
if [ ! -f "$dossier/build.ninja" ]; then
  cmake -S . -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE="$type_construction" ${KALOMA_CMAKE_ARGS:-}
fi
cmake --build "$dossier"
