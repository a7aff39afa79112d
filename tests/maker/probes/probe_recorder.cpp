// Records each call with its arguments exactly as received.

#include "ProbeLog.h"

#include <cstdint>
#include <cstdio>
#include <string>

PROBE_LOG_LIFETIME

namespace {

// snprintf, not std::to_string: the latter brings a unique symbol that
// would keep the library loaded after dlclose.
std::string numbers(std::initializer_list<std::int32_t> values)
{
    std::string text;
    for (std::int32_t v : values) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d ", int(v));
        text += buffer;
    }
    return text;
}

} // namespace

PROBE_EXPORT void webnote(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width,
                          const char *address)
{
    const std::string line = "webnote " + numbers({top, left, height, width}) + (address ? address : "(null)");
    probeLog(line.c_str());
}

PROBE_EXPORT void SpecialChr()
{
    probeLog("SpecialChr");
}

PROBE_EXPORT void dCalculate()
{
    probeLog("dCalculate");
}

PROBE_EXPORT void dZipdll(std::int32_t mode, const char *iniFileName)
{
    const std::string line = "dZipdll " + numbers({mode}) + (iniFileName ? iniFileName : "(null)");
    probeLog(line.c_str());
}
