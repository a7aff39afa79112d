// TrundZip: the zip engine's export. The job is told by section "ZipList"
// of the settings file iniFileName in the program folder; a failure is shown
// in the standard error box and the export returns all the same.

#include "Cp949Text.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "StandIn.h"
#include "ZipJob.h"

#include <cstdint>
#include <cstring>

MAKER_EXPORT void dZipdll(std::int32_t mode, const char *iniFileName)
{
    runExport([&] {
        const QString name = iniFileName ? cp949::decode(QByteArrayView(iniFileName, std::strlen(iniFileName)))
                                         : QString();
        zipjob::run(mode, IniFile(programFile(name)));
    });
}
