#pragma once
#include <string>
#include <string_view>

namespace kaloma {

// 32 octets de la source aléatoire du système, en 64 caractères hexadécimaux minuscules.
std::string genererJeton();
// Comparaison sans sortie anticipée ; faux si l'un est vide ou si les longueurs diffèrent.
bool comparerJeton(std::string_view a, std::string_view b);

}  // namespace kaloma
