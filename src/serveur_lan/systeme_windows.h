#pragma once
// Winsock pour les fichiers Windows du serveur local : démarrage unique de la bibliothèque
// et conversion d'un descripteur entier en SOCKET.

#include <winsock2.h>
#include <ws2tcpip.h>

namespace kaloma {

// WSAStartup une seule fois pour tout le processus ; faux si Winsock est indisponible.
bool demarrerWinsock();

// Les poignées de Windows n'ont que 32 bits significatifs (garantie du système pour l'échange
// entre processus 32 et 64 bits) : une SOCKET tient dans l'entier des descripteurs du serveur.
inline SOCKET versSocket(int fd) { return static_cast<SOCKET>(static_cast<unsigned int>(fd)); }
inline int versDescripteur(SOCKET s) { return s == INVALID_SOCKET ? -1 : static_cast<int>(s); }

}  // namespace kaloma
