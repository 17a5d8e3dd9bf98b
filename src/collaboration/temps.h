#pragma once
#include <cstdint>
#include <string>

namespace kaloma {

// Millisecondes depuis 1970-01-01T00:00:00Z (0 si l'horloge indique plus tôt).
std::uint64_t maintenantMs();
// AAAA-MM-JJTHH:MM:SS.mmmZ en UTC, calendrier grégorien proleptique.
std::string horodatageIso(std::uint64_t ms);
std::string horodatageIso();

}  // namespace kaloma
