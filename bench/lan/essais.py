#!/usr/bin/env python3
"""Banc des essais de secrets depuis le Wi-Fi : combien de PIN et de codes d'invitation faux le vrai hôte
évalue par seconde, avec 1 puis 4 connexions en parallèle (même adresse, comme un téléphone).
Une réponse 401/404 est un essai évalué ; 429 est un essai refusé sans évaluation.
Hors de ./test.sh. Usage : python3 bench/lan/essais.py   (DUREE_ESSAIS=10 par défaut)"""

import json, os, sys, tempfile, threading, time

sys.path.insert(0, os.path.dirname(__file__))
from banc import Hote, http, port_libre  # noqa: E402

DUREE = float(os.environ.get("DUREE_ESSAIS", "10"))

INSTANTANE = {
    "identifiant_paquet": "com.kaloma.ptme",
    "comptes": [
        {"id": "c1", "identifiant": "awa.k", "nom_complet": "Awa", "role": "operateur", "actif": True,
         "sel_hex": "00" * 16, "pin_hash_hex": "a" * 64, "mot_de_passe_hash_hex": "b" * 64},
    ],
    "invitations": [{"code": "482913", "collaborateur_id": "c1", "statut": "active"}],
    "tables": {"t": []},
}


def mesurer(port, essai, connexions):
    """Essais évalués (et refusés) par seconde pendant DUREE, `connexions` fils en parallèle."""
    comptes = {"evalues": 0, "refuses": 0}
    verrou = threading.Lock()
    fin = time.monotonic() + DUREE

    def fil(rang):
        n = 0
        while time.monotonic() < fin:
            statut, _ = essai(rang, n)
            n += 1
            with verrou:
                comptes["refuses" if statut == 429 else "evalues"] += 1

    fils = [threading.Thread(target=fil, args=(r,)) for r in range(connexions)]
    debut = time.monotonic()
    for f in fils:
        f.start()
    for f in fils:
        f.join()
    duree = time.monotonic() - debut
    return comptes["evalues"] / duree, comptes["refuses"] / duree, comptes["evalues"]


def main():
    resultats = []
    for nom, fabrique in (
        ("PIN", lambda port: lambda r, n: http(port, "POST", "/api/wifi/login", json.dumps(
            {"identifiant": "awa.k", "pin_hash_hex": f"{r:02d}{n:062d}", "mot_de_passe_hash_hex": "b" * 64}).encode())),
        ("code d'invitation", lambda port: lambda r, n: http(port, "POST", "/api/wifi/rejoindre", json.dumps(
            {"code": f"{(r * 100000 + n) % 1000000:06d}"}).encode())),
    ):
        for connexions in (1, 4):
            # Un hôte neuf par mesure : les compteurs de la précédente ne comptent pas.
            with tempfile.TemporaryDirectory() as donnees:
                hote = Hote(donnees)
                try:
                    statut = hote.commande("demarrer_serveur_wifi", port=port_libre(), snapshotJson=json.dumps(INSTANTANE))
                    evalues, refuses, total = mesurer(statut["port"], fabrique(statut["port"]), connexions)
                finally:
                    hote.fermer()
            resultats.append((nom, connexions, evalues, refuses, total))
    print(f"{'secret':<20}{'connexions':>11}{'évalués/s':>12}{'refusés 429/s':>15}{'évalués en tout':>17}  (durée {DUREE:g} s)")
    for nom, connexions, evalues, refuses, total in resultats:
        print(f"{nom:<20}{connexions:>11}{evalues:>12.2f}{refuses:>15.1f}{total:>17}")


if __name__ == "__main__":
    main()
