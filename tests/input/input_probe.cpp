// Records the calls of the web-help page and the special-character picker;
// the test has put the picker's answer on the clipboard beforehand.

#include "ProbeLog.h"

#include <cstdint>
#include <string>

PROBE_EXPORT void webnote(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char *address)
{
    const std::string line = std::string("webnote ") + (address ? address : "(null)");
    probeLog(line.c_str());
}

PROBE_EXPORT void SpecialChr()
{
    probeLog("SpecialChr");
}
