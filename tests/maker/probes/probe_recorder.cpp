// Records each call with its arguments exactly as received.

#include "ProbeLog.h"

#include <cstdint>
#include <cstdio>
#include <string>

PROBE_LOG_LIFETIME

PROBE_EXPORT void webnote(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width,
                          const char *address)
{
    const std::string line = "webnote " + probeNumbers({top, left, height, width}) + (address ? address : "(null)");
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
    const std::string line = "dZipdll " + probeNumbers({mode}) + (iniFileName ? iniFileName : "(null)");
    probeLog(line.c_str());
}
