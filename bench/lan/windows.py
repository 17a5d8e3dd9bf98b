#!/usr/bin/env python3
"""Banc de l'exe Windows sous Wine face au binaire Linux : mêmes requêtes (page, script, instantané de
1 000 fiches), mêmes clients Python sur la boucle locale, les deux hôtes à tour de rôle ; médiane des débits
de REPETITIONS passages et rapport Windows/Linux. Wine ajoute son propre coût : chiffre indicatif, pas un seuil.
Usage : python3 bench/lan/windows.py   (après scripts/construire.sh et scripts/construire-windows.sh)"""

import json, os, re, statistics, subprocess, sys, tempfile, threading, time

sys.path.insert(0, os.path.dirname(__file__))
import banc  # noqa: E402  (client HTTP, instantané et port libre du banc principal)

RACINE = banc.RACINE
LINUX = [os.path.join(RACINE, os.environ.get("KALOMA_BUILD_DIR", "build"), "kaloma-ptme")]
WINDOWS = [os.path.join(RACINE, "tests", "windows", "hote-sous-wine.sh")]
DUREE = float(os.environ.get("DUREE", "5"))
CLIENTS = int(os.environ.get("CLIENTS", "8"))
REPETITIONS = int(os.environ.get("REPETITIONS", "3"))


class Hote(banc.Hote):
    def __init__(self, commande, donnees):
        env = dict(os.environ, LOCALAPPDATA=donnees)
        self.p = subprocess.Popen(commande + ["--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        self.verrou = threading.Lock()


def debit(port, chemin, jeton):
    """Requêtes servies par seconde, CLIENTS connexions successives en parallèle pendant DUREE secondes."""
    fin, comptes = time.time() + DUREE, [0] * CLIENTS

    def client(i):
        while time.time() < fin:
            statut, _ = banc.http(port, "GET", chemin, jeton=jeton)
            if statut == 200:
                comptes[i] += 1

    fils = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
    debut = time.time()
    for f in fils:
        f.start()
    for f in fils:
        f.join()
    return sum(comptes) / (time.time() - debut)


def preparer(commande, travail, nom):
    hote = Hote(commande, os.path.join(travail, nom))
    statut = hote.commande("demarrer_serveur_wifi", port=banc.port_libre(), snapshotJson=json.dumps(banc.instantane(1000)))
    port = statut["port"]
    _, login = banc.http(port, "POST", "/api/wifi/login", json.dumps({"identifiant": "banc", "pin_hash_hex": "pin"}).encode())
    return hote, port, json.loads(login)["token"]


def main():
    travail = tempfile.mkdtemp(prefix="kaloma-banc-windows-")
    hotes = {"linux": preparer(LINUX, travail, "linux"), "windows": preparer(WINDOWS, travail, "windows")}
    try:
        _, page = banc.http(hotes["linux"][1], "GET", "/")
        bundle = re.search(rb'src="\.?/assets/(index-[^"]+\.js)"', page).group(1).decode()
        # Mêmes octets servis par les deux hôtes (même client embarqué, zlib d'un côté, Brotli de l'autre).
        for chemin in ("/", f"/assets/{bundle}"):
            assert banc.http(hotes["linux"][1], "GET", chemin)[1] == banc.http(hotes["windows"][1], "GET", chemin)[1], chemin
        cas = [("page", "/"), ("script", f"/assets/{bundle}"), ("instantané 1 000 fiches", "/api/wifi/snapshot")]
        resultats = {"charge_avant": os.getloadavg(), "debit": {}}
        for nom, chemin in cas:
            passages = {"linux": [], "windows": []}
            for _ in range(REPETITIONS):
                for systeme in ("linux", "windows"):
                    _, port, jeton = hotes[systeme]
                    passages[systeme].append(debit(port, chemin, jeton))
            ligne = {s: statistics.median(v) for s, v in passages.items()}
            ligne["rapport_windows_sur_linux"] = ligne["windows"] / ligne["linux"]
            resultats["debit"][nom] = ligne
            print(f"{nom:28s} Linux {ligne['linux']:8.0f} req/s   Windows sous Wine {ligne['windows']:8.0f} req/s"
                  f"   rapport {ligne['rapport_windows_sur_linux']:.2f}")
        resultats["charge_apres"] = os.getloadavg()
        with open(os.path.join(os.path.dirname(__file__), "resultats-windows.json"), "w") as f:
            json.dump(resultats, f, indent=2, ensure_ascii=False)
    finally:
        for hote, _, _ in hotes.values():
            hote.fermer()


if __name__ == "__main__":
    main()
