#!/usr/bin/env bash
# Construit build-windows/kaloma-ptme.exe (MinGW-w64, lié statiquement) et ses tests, sous Linux.
# Le client est construit une fois (client/dist) et embarqué comme dans le binaire Linux.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
dossier="${KALOMA_BUILD_WINDOWS_DIR:-build-windows}"
type_construction="${KALOMA_BUILD_TYPE:-Release}"

./scripts/dependances.sh >/dev/null

# Le générateur de la table tourne sur la machine de construction : compilé pour Linux.
generateur="$dossier/outils-natifs/generer_table_embarquee"
mkdir -p "$(dirname "$generateur")"
if [ ! -x "$generateur" ] || [ outils/generer_table_embarquee.cpp -nt "$generateur" ]; then
  c++ -std=c++20 -O2 -o "$generateur" outils/generer_table_embarquee.cpp $(pkg-config --cflags --libs libbrotlienc zlib)
fi

if [ ! -f "$dossier/build.ninja" ]; then
  cmake -S . -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE="$type_construction" \
    -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/mingw-w64-x86_64.cmake" \
    -DKALOMA_GENERATEUR_NATIF="$(realpath "$generateur")" ${KALOMA_CMAKE_ARGS:-}
fi
cmake --build "$dossier"
