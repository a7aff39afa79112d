// Stands in for the libraries the address book and the contact page call
// (the two plug-ins and the special-character picker) and records each
// call: PostNmbr with its four numbers, SpecialChr (the test has put the answers
// on the clipboard beforehand), and dPrtdll with its numbers, the counted
// text as it arrived (reference count, length, characters) and the settings
// file that text names, as it reads at the moment of the call.

#include "ProbeLog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

PROBE_EXPORT void PostNmbr(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width)
{
    probeLog(("PostNmbr " + probeNumbers({top, left, height, width})).c_str());
}

PROBE_EXPORT void dPrtdll(std::int32_t top, std::int32_t left, const char *iniName)
{
    std::int32_t refCount = 0;
    std::int32_t length = 0;
    std::memcpy(&refCount, iniName - 8, 4);
    std::memcpy(&length, iniName - 4, 4);
    const std::string name(iniName, std::size_t(length));
    probeLog(("dPrtdll " + probeNumbers({top, left, refCount, length}) + name
              + (iniName[length] == '\0' ? " zero-ended" : " unended")).c_str());

    const char *home = std::getenv("PELVARO_HOME");
    const std::string path = std::string(home ? home : "") + "/" + name;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            line[std::strcspn(line, "\r\n")] = '\0';
            probeLog(("ini " + std::string(line)).c_str());
        }
        std::fclose(f);
    }
}

PROBE_EXPORT void SpecialChr()
{
    probeLog("SpecialChr");
}
