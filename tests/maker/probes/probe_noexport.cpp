// Loads fine but has none of the exports the program looks for.

#include "ProbeLog.h"

PROBE_LOG_LIFETIME

PROBE_EXPORT void someOtherExport()
{
    probeLog("someOtherExport");
}
