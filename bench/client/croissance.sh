#!/usr/bin/env bash
# Croissance de la liste et du journal : 1 000, 10 000 puis 50 000 fiches, chacune dans un profil neuf.
# Usage : (cd client && npm run build) puis bench/client/croissance.sh [répétitions]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for n in 1000 10000 50000; do
  echo "== $n fiches (charge : $(cut -d' ' -f1-3 /proc/loadavg))"
  node espace-liste.mjs "${1:-3}" "$n" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{const r=JSON.parse(s);delete r.brut_ms;console.log(JSON.stringify(r))})'
done
