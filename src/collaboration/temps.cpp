/*
 * Reads the system clock as milliseconds since the Unix epoch and formats such a count as a UTC
 * ISO 8601 timestamp with millisecond precision. The no-argument formatter simply chains the two.
 */
#include "temps.h"

#include <chrono>
#include <cstdio>

namespace kaloma {

std::uint64_t maintenantMs() {
    const auto depuis = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(depuis).count();
    // A clock set before 1970 yields a negative count, which is clamped to 0 so the unsigned
    // result cannot wrap.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string horodatageIso(std::uint64_t ms) {
    using namespace std::chrono;
    // Whole days go through chrono's civil calendar and the remainder gives the time of day. For
    // example, 90'061'001 ms is 1 day plus 3'661'001 ms, formatted as 1970-01-02T01:01:01.001Z.
    const auto jours = static_cast<std::int64_t>(ms / 86'400'000);
    const std::uint64_t reste = ms % 86'400'000;
    const year_month_day date{sys_days{days{jours}}};
    char texte[40];
    std::snprintf(texte, sizeof texte, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(reste / 3'600'000), static_cast<unsigned>(reste / 60'000 % 60),
                  static_cast<unsigned>(reste / 1000 % 60), static_cast<unsigned>(reste % 1000));
    return texte;
}

std::string horodatageIso() { return horodatageIso(maintenantMs()); }

}  // namespace kaloma
