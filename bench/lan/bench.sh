#!/usr/bin/env bash
# Banc du serveur local face à nginx et lighttpd (paquets Debian), mêmes octets, même minute.
# Hors de ./test.sh. Usage : bench/lan/bench.sh   (DUREE_WRK=10 DUREE_SONDAGE=20 REPETITIONS=3 par défaut)
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$racine"

manquants=()
for p in wrk nginx lighttpd; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if [ "${#manquants[@]}" -gt 0 ]; then
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=120 install -y -q "${manquants[@]}"
  # Les paquets peuvent lancer leur service par défaut : le banc lance ses propres instances.
  for service in nginx lighttpd; do
    if [[ " ${manquants[*]} " == *" $service "* ]] && command -v service >/dev/null; then service "$service" stop >/dev/null 2>&1 || true; fi
  done
fi

./scripts/construire.sh >/dev/null
python3 bench/lan/banc.py
