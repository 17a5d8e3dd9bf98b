#!/usr/bin/env bash
# Tests de l'hôte sous AddressSanitizer + UndefinedBehaviorSanitizer, puis tests de concurrence sous ThreadSanitizer.
# Constructions à part : build-asan/ et build-tsan/. Usage : bench/lan/sanitizers.sh [asan|tsan]...
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$racine"
etapes=("$@")
[ "${#etapes[@]}" -eq 0 ] && etapes=(asan tsan)

lancer_ctest() {
  local dossier="$1"; shift
  (cd "$dossier" && dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" ctest --output-on-failure --timeout 600 "$@")
}

for etape in "${etapes[@]}"; do
  case "$etape" in
    asan)
      echo "== ASan + UBSan : tous les tests de l'hôte =="
      KALOMA_BUILD_DIR=build-asan KALOMA_BUILD_TYPE=Debug KALOMA_CMAKE_ARGS="-DKALOMA_SANITIZE=address,undefined" nice ./scripts/construire.sh
      ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" lancer_ctest build-asan
      ;;
    tsan)
      echo "== TSan : tests de concurrence (étiquette « concurrence ») =="
      # Seuls les exécutables des tests de concurrence sont construits.
      [ -f build-tsan/build.ninja ] || cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALOMA_SANITIZE=thread
      nice cmake --build build-tsan --target lan_serveur_tests lan_collaboration_tests
      TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" lancer_ctest build-tsan -L concurrence
      ;;
    *) echo "Étape inconnue : $etape" >&2; exit 2 ;;
  esac
done
echo "Sanitizers : toutes les étapes demandées sont passées."
