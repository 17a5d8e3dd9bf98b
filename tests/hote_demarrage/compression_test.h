#pragma once
// Compresse comme le générateur de la table, au format de cette construction (Brotli ou zlib).

#include <string>

std::string compresserPourTable(const std::string& brut);
