#include "PlatformInfo.h"
#include "IniFile.h"
#include "ProgramFolder.h"

#include <sys/utsname.h>

namespace {

const QString kSection = QStringLiteral("Platform");

quint32 readNumber(const IniFile &ini, const QString &key, quint32 defaultValue)
{
    bool ok = false;
    const quint32 value = ini.read(kSection, key).toUInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace

namespace PlatformInfo {

OsVersionRecord versionRecord()
{
    const IniFile ini(programFile(QStringLiteral("Pelvaro.ini")));
    OsVersionRecord record;
    record.platformId = readNumber(ini, QStringLiteral("PlatformId"), 0);
    record.majorVersion = readNumber(ini, QStringLiteral("MajorVersion"), 0);
    record.minorVersion = readNumber(ini, QStringLiteral("MinorVersion"), 0);
    record.buildNumber = readNumber(ini, QStringLiteral("BuildNumber"), 0);
    record.servicePack = ini.read(kSection, QStringLiteral("ServicePack"));
    return record;
}

bool isWow64Process(bool *ok)
{
    struct utsname name {};
    if (uname(&name) != 0) {
        *ok = false;
        return false;
    }
    *ok = true;
    const QString machine = QString::fromLatin1(name.machine);
    const bool kernel64 = machine == u"x86_64" || machine == u"aarch64" || machine.endsWith(u"64");
    return sizeof(void *) == 4 && kernel64;
}

int captionHeight()
{
    const IniFile ini(programFile(QStringLiteral("Pelvaro.ini")));
    return int(readNumber(ini, QStringLiteral("CaptionHeight"), 22));
}

} // namespace PlatformInfo
