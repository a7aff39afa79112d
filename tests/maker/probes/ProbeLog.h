#pragma once
// Test libraries report what happened to them, one line per event, into the
// file named by MAKER_PROBE_LOG. The file outlives the library, so a test
// can read what a library saw after the host has unloaded it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

inline void probeLog(const char *line)
{
    const char *path = std::getenv("MAKER_PROBE_LOG");
    if (!path || !*path)
        return;
    if (std::FILE *f = std::fopen(path, "ab")) {
        std::fwrite(line, 1, std::strlen(line), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

// Numbers as the probes log them: each followed by a blank. snprintf, not
// std::to_string: the latter brings a unique symbol that would keep the
// library loaded after dlclose.
static inline std::string probeNumbers(std::initializer_list<std::int32_t> values)
{
    std::string text;
    for (std::int32_t v : values) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d ", int(v));
        text += buffer;
    }
    return text;
}

// "load" when the library is mapped in, "unload" when it really leaves.
#define PROBE_LOG_LIFETIME                                                   \
    __attribute__((constructor)) static void probeLoaded() { probeLog("load"); } \
    __attribute__((destructor)) static void probeUnloaded() { probeLog("unload"); }
