#include "LabelSettings.h"

#include "HeapText.h"
#include "IniFile.h"
#include "PlatformError.h"
#include "ProgramFolder.h"

namespace {

const char *const kSection = "Prentor";

} // namespace

QString labelSettingsPath(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == u"." || fileName == u".." || fileName.contains(u'/')
        || fileName.contains(QChar(0)))
        throw PlatformError(
            QStringLiteral("'%1' is not a settings file name").arg(QString(fileName).replace(QChar(0), u'?')));
    return programFile(fileName);
}

LabelSettings readLabelSettings(const QString &path)
{
    const IniFile ini(path);
    const QString section = heapText(kSection);
    auto read = [&](const char *key, const char *defaultValue) {
        return ini.read(section, heapText(key), heapText(defaultValue));
    };
    LabelSettings settings;
    settings.address = read("DmAddr", "");
    settings.company = read("DmSangHo", "");
    settings.name = read("DmName", "");
    settings.postCode = read("DmPost", "");
    settings.fontName = read("DmFont", "바탕");
    settings.topShift = read("DmpTop", "0");
    settings.leftShift = read("DmpLft", "0");
    return settings;
}

void writeRememberedSettings(const QString &path, const LabelSettings &settings)
{
    IniFile ini(path);
    const QString section = heapText(kSection);
    const struct {
        const char *key;
        const QString &value;
    } remembered[] = {
        {"DmFont", settings.fontName},
        {"DmpTop", settings.topShift},
        {"DmpLft", settings.leftShift},
    };
    for (const auto &entry : remembered) {
        if (!ini.write(section, heapText(entry.key), entry.value))
            throw PlatformError(QStringLiteral("Unable to write to %1").arg(path));
    }
}
