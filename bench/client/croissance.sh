#!/usr/bin/env bash
# Croissance de la liste et du journal : 1 000, 10 000 puis 50 000 fiches, chacune dans un profil neuf,
# processeur normal puis ralenti 4 fois (comme un vieux poste).
# Usage : (cd client && npm run build) puis bench/client/croissance.sh [répétitions] [facteur de ralentissement, 4 par défaut]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for n in 1000 10000 50000; do
  echo "== $n fiches (charge : $(cut -d' ' -f1-3 /proc/loadavg))"
  node espace-liste.mjs "${1:-3}" "$n" --lent "${2:-4}" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{const r=JSON.parse(s);for(const c of r.colonnes){console.log(`×${c.facteur}`,JSON.stringify({...c.mediane_ms,tas_js_mo:c.tas_js_mo,verification_journal_ms:c.verification_journal_ms}))}})'
done
