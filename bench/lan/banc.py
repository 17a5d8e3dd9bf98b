#!/usr/bin/env python3
"""Banc du serveur local : débit (wrk -t2 -c50) face à nginx et lighttpd servant les mêmes octets,
latence médiane de l'instantané sous 20 collaborateurs + poussées du bureau, mémoire résidente maximale.
Lancé par bench.sh ; imprime un tableau (médianes de REPETITIONS passages) et écrit bench/lan/resultats.json."""

import json, os, random, re, shutil, signal, socket, statistics, subprocess, sys, tempfile, threading, time, uuid

RACINE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BINAIRE = os.path.join(RACINE, os.environ.get("KALOMA_BUILD_DIR", "build"), "kaloma-ptme")
DUREE = int(os.environ.get("DUREE_WRK", "10"))
DUREE_SONDAGE = int(os.environ.get("DUREE_SONDAGE", "20"))
# Passages de wrk par serveur et par cas, les serveurs à tour de rôle : la médiane résiste aux à-coups de la machine.
REPETITIONS = int(os.environ.get("REPETITIONS", "3"))


def port_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(port, methode, chemin, corps=b"", jeton=""):
    tete = f"{methode} {chemin} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {len(corps)}\r\n"
    if jeton:
        tete += f"Authorization: Bearer {jeton}\r\n"
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(tete.encode() + b"\r\n" + corps)
        morceaux = []
        while True:
            m = s.recv(1 << 20)
            if not m:
                break
            morceaux.append(m)
    brut = b"".join(morceaux)
    fin = brut.index(b"\r\n\r\n")
    return int(brut[9:12]), brut[fin + 4:]


class Hote:
    """Le vrai binaire en console sans fenêtre."""

    def __init__(self, donnees):
        env = dict(os.environ, LOCALAPPDATA=donnees)
        self.p = subprocess.Popen([BINAIRE, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        self.verrou = threading.Lock()

    def commande(self, nom, **arguments):
        with self.verrou:
            self.p.stdin.write((json.dumps({"commande": nom, "arguments": arguments}) + "\n").encode())
            self.p.stdin.flush()
            reponse = json.loads(self.p.stdout.readline())
        if not reponse["ok"]:
            raise RuntimeError(reponse["erreur"])
        return json.loads(reponse["resultat"]) if isinstance(reponse["resultat"], str) else None

    def rss_max_mo(self):
        with open(f"/proc/{self.p.pid}/status") as f:
            return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1)) / 1024

    def fermer(self):
        self.p.stdin.close()
        self.p.wait(timeout=15)


def fiche(i):
    return {
        "id": str(uuid.UUID(int=random.getrandbits(128), version=4)), "op_uuid": str(uuid.uuid4()),
        "version_enregistrement": 1 + i % 5, "cree_le": "2024-03-01T08:00:00.000Z", "modifie_le": "2024-06-01T08:00:00.000Z",
        "est_exemple": False, "est_formation": False, "code_mere": f"PTME-{i:05d}", "nom": f"Mère numéro {i}",
        "prenom": "Aminata", "age": 18 + i % 25, "telephone": f"+226 70 {i % 100:02d} {i % 97:02d} {i % 89:02d}",
        "village": "Quartier Secteur " + str(i % 30), "date_inscription": "12/03/2024", "statut_vih": "positif",
        "date_diagnostic": "01/02/2024", "sous_arv": True, "schema_arv": "TDF/3TC/DTG", "charge_virale": 40 + i % 1000,
        "date_charge_virale": "15/05/2024", "terme_prevu": "20/09/2024", "rang_grossesse": 1 + i % 6,
        "observations": "Suivi régulier, venue accompagnée, conseils nutritionnels donnés lors de la consultation.",
        "agent_saisie": "sage-femme", "structure_id": "CSPS-01",
    }


def instantane(nb):
    random.seed(7)
    return {
        "app_nom": "KALOMA PTME", "app_version": "1.0.0", "identifiant_paquet": "com.kaloma.bench",
        "structure": {"nomOrganisme": "Maternité du banc"},
        "comptes": [{"id": "c1", "identifiant": "banc", "role": "operateur", "actif": True, "sel_hex": "00",
                     "pin_hash_hex": "pin", "premier_acces": False}],
        "invitations": [], "tombstones": [],
        "tables": {"dossiers_meres_ptme": [fiche(i) for i in range(nb)]},
    }


def wrk_median(urls, jeton):
    """Chaque serveur passe REPETITIONS fois, à tour de rôle (ordre tourné à chaque tour) ; médiane des débits."""
    passages = {nom: [] for nom in urls}
    noms = list(urls)
    for tour in range(REPETITIONS):
        for nom in noms[tour % len(noms):] + noms[:tour % len(noms)]:
            passages[nom].append(wrk(urls[nom], jeton if nom == "kaloma" else ""))
    ligne = {}
    for nom, liste in passages.items():
        mediane = sorted(liste, key=lambda r: r["rps"])[len(liste) // 2]
        ligne[nom] = dict(mediane, passages=[r["rps"] for r in liste])
    return ligne


def wrk(url, jeton=""):
    commande = ["wrk", "-t2", "-c50", f"-d{DUREE}s", "--latency", url]
    if jeton:
        commande[1:1] = ["-H", f"Authorization: Bearer {jeton}"]
    sortie = subprocess.run(commande, capture_output=True, text=True, timeout=DUREE + 60).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", sortie).group(1))
    erreurs = re.search(r"Socket errors: (.*)", sortie)
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", sortie)
    return {"rps": rps, "erreurs": erreurs.group(1) if erreurs else "", "non2xx": int(non2xx.group(1)) if non2xx else 0}


def demarrer_nginx(dossier, racine_web, port):
    for sous in ("logs", "temp"):
        os.makedirs(os.path.join(dossier, sous), exist_ok=True)
    conf = os.path.join(dossier, "nginx.conf")
    with open(conf, "w") as f:
        f.write(f"""daemon off;
worker_processes 2;
pid {dossier}/nginx.pid;
error_log {dossier}/logs/error.log;
events {{ worker_connections 1024; }}
http {{
  types {{ text/html html; application/javascript js; application/json json; }}
  access_log off;
  sendfile on;
  keepalive_timeout 0;
  open_file_cache max=100;
  open_file_cache_valid 60s;
  client_body_temp_path {dossier}/temp/body; proxy_temp_path {dossier}/temp/proxy;
  fastcgi_temp_path {dossier}/temp/fastcgi; uwsgi_temp_path {dossier}/temp/uwsgi; scgi_temp_path {dossier}/temp/scgi;
  server {{ listen 127.0.0.1:{port}; root {racine_web}; }}
}}
""")
    return subprocess.Popen(["nginx", "-p", dossier, "-c", conf], stderr=subprocess.DEVNULL)


def demarrer_lighttpd(dossier, racine_web, port):
    conf = os.path.join(dossier, "lighttpd.conf")
    with open(conf, "w") as f:
        f.write(f"""server.document-root = "{racine_web}"
server.port = {port}
server.bind = "127.0.0.1"
server.max-keep-alive-requests = 0
server.pid-file = "{dossier}/lighttpd.pid"
server.errorlog = "{dossier}/lighttpd.log"
mimetype.assign = (".html" => "text/html", ".js" => "application/javascript", ".json" => "application/json")
""")
    return subprocess.Popen(["lighttpd", "-D", "-f", conf], stderr=subprocess.DEVNULL)


def attendre_port(port):
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"port {port} jamais ouvert")


def sondage(hote, port, jeton, document):
    """20 collaborateurs lisent l'instantané toutes les 4 s ; le bureau pousse toutes les 2 s."""
    latences, fin = [], time.time() + DUREE_SONDAGE
    verrou = threading.Lock()
    texte = json.dumps(document)

    def collaborateur(decalage):
        time.sleep(decalage)
        while time.time() < fin:
            debut = time.perf_counter()
            statut, corps = http(port, "GET", "/api/wifi/snapshot", jeton=jeton)
            duree = (time.perf_counter() - debut) * 1000
            if statut == 200 and len(corps) > 1000:
                with verrou:
                    latences.append(duree)
            time.sleep(max(0, 4 - duree / 1000))

    def bureau():
        while time.time() < fin:
            debut = time.time()
            hote.commande("tirer_mutations_wifi")
            hote.commande("maj_snapshot_wifi", snapshotJson=texte)
            time.sleep(max(0, 2 - (time.time() - debut)))

    fils = [threading.Thread(target=collaborateur, args=(i * 0.2,)) for i in range(20)] + [threading.Thread(target=bureau)]
    for f in fils:
        f.start()
    for f in fils:
        f.join()
    return latences


def main():
    travail = tempfile.mkdtemp(prefix="kaloma-banc-lan-")
    os.chmod(travail, 0o755)
    web = os.path.join(travail, "web")
    os.makedirs(web)
    processus = []
    hote = Hote(os.path.join(travail, "donnees"))
    try:
        document = instantane(10_000)
        statut = hote.commande("demarrer_serveur_wifi", port=port_libre(), snapshotJson=json.dumps(document))
        port = statut["port"]
        _, login = http(port, "POST", "/api/wifi/login", json.dumps({"identifiant": "banc", "pin_hash_hex": "pin"}).encode())
        jeton = json.loads(login)["token"]

        # Les mêmes octets pour les trois serveurs.
        _, page = http(port, "GET", "/")
        # Le script principal que la page embarquée charge réellement.
        bundle = re.search(rb'src="\.?/assets/(index-[^"]+\.js)"', page).group(1).decode()
        _, script = http(port, "GET", f"/assets/{bundle}")
        _, snap = http(port, "GET", "/api/wifi/snapshot", jeton=jeton)
        for nom, octets in (("page.html", page), ("script.js", script), ("snapshot.json", snap)):
            with open(os.path.join(web, nom), "wb") as f:
                f.write(octets)
            os.chmod(os.path.join(web, nom), 0o644)
        os.chmod(web, 0o755)
        tailles = {"page": len(page), "script": len(script), "snapshot": len(snap)}
        print(f"Tailles servies : page {len(page)} o, script {len(script)} o, instantané {len(snap)} o")

        port_nginx, port_lighttpd = port_libre(), port_libre()
        processus.append(demarrer_nginx(os.path.join(travail, "nginx"), web, port_nginx))
        os.makedirs(os.path.join(travail, "lighttpd"))
        processus.append(demarrer_lighttpd(os.path.join(travail, "lighttpd"), web, port_lighttpd))
        attendre_port(port_nginx)
        attendre_port(port_lighttpd)

        cas = [("page ~1 Ko", "/", "/page.html"), ("script", f"/assets/{bundle}", "/script.js"),
               ("instantané 10 000 fiches", "/api/wifi/snapshot", "/snapshot.json")]
        # Machine partagée : la charge est gardée à côté des chiffres pour les lire.
        resultats = {"tailles": tailles, "charge_avant": os.getloadavg(), "debit": {}}
        print(f"Charge (1, 5, 15 min) avant : {os.getloadavg()}")
        for nom, chemin_kaloma, chemin_fichier in cas:
            ligne = wrk_median({
                "kaloma": f"http://127.0.0.1:{port}{chemin_kaloma}",
                "nginx": f"http://127.0.0.1:{port_nginx}{chemin_fichier}",
                "lighttpd": f"http://127.0.0.1:{port_lighttpd}{chemin_fichier}",
            }, jeton)
            resultats["debit"][nom] = ligne
            meilleur = max(ligne["nginx"]["rps"], ligne["lighttpd"]["rps"])
            print(f"{nom:26s} kaloma {ligne['kaloma']['rps']:9.0f} req/s | nginx {ligne['nginx']['rps']:9.0f} | "
                  f"lighttpd {ligne['lighttpd']['rps']:9.0f} | ratio/meilleur {ligne['kaloma']['rps'] / meilleur:.2f} | "
                  f"ratio/nginx {ligne['kaloma']['rps'] / ligne['nginx']['rps']:.2f} | erreurs kaloma: {ligne['kaloma']['erreurs'] or 'aucune'}"
                  f" non-2xx {ligne['kaloma']['non2xx']}")

        latences = sondage(hote, port, jeton, document)
        resultats["sondage"] = {"n": len(latences), "mediane_ms": statistics.median(latences),
                                "max_ms": max(latences), "p90_ms": sorted(latences)[int(len(latences) * 0.9)]}
        resultats["rss_max_mo"] = hote.rss_max_mo()
        resultats["charge_apres"] = os.getloadavg()
        print(f"Charge (1, 5, 15 min) après : {os.getloadavg()}")
        print(f"Instantané sous 20 collaborateurs (4 s) + poussées (2 s) : {len(latences)} lectures, médiane "
              f"{resultats['sondage']['mediane_ms']:.1f} ms, p90 {resultats['sondage']['p90_ms']:.1f} ms, max {resultats['sondage']['max_ms']:.1f} ms")
        print(f"Mémoire résidente maximale de l'hôte : {resultats['rss_max_mo']:.0f} Mo")
        with open(os.path.join(os.path.dirname(__file__), "resultats.json"), "w") as f:
            json.dump(resultats, f, indent=2, ensure_ascii=False)
    finally:
        for p in processus:
            p.send_signal(signal.SIGQUIT if p.args[0] == "nginx" else signal.SIGTERM)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        hote.commande("arreter_serveur_wifi")
        hote.fermer()
        shutil.rmtree(travail, ignore_errors=True)


if __name__ == "__main__":
    main()
