// Records the calls of the about box and the web-page window.

#include "ProbeLog.h"

#include <cstdint>
#include <cstdio>
#include <string>

PROBE_LOG_LIFETIME

PROBE_EXPORT void AboutBox(const char *changeDate, const char *projectAndVersion)
{
    const std::string line = std::string("AboutBox ") + (changeDate ? changeDate : "(null)") + '|'
        + (projectAndVersion ? projectAndVersion : "(null)");
    probeLog(line.c_str());
}

PROBE_EXPORT void webnote(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width,
                          const char *address)
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d %d %d %d ", int(top), int(left), int(height), int(width));
    const std::string line = std::string("webnote ") + numbers + (address ? address : "(null)");
    probeLog(line.c_str());
}
