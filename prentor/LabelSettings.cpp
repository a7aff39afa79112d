#include "LabelSettings.h"

#include "HeapText.h"
#include "IniFile.h"
#include "LabelLayout.h"
#include "PlatformError.h"
#include "ProgramFolder.h"

namespace {

const char *const kSection = "Prentor";

} // namespace

QString labelSettingsPath(const QString &fileName)
{
    const QString suffix = heapText(".ini");
    const bool plainIniName = fileName.size() > suffix.size() && fileName.endsWith(suffix)
                              && !fileName.contains(u'/') && !fileName.contains(QChar(0));
    if (!plainIniName)
        refuseSettingsName();
    return programFile(fileName);
}

void refuseSettingsName()
{
    throw PlatformError(heapText("설정 파일 이름이 올바르지 않아 라벨 인쇄 창을 열 수 없습니다."));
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
    // A shift beyond the paper, typed or stored by hand, would print a
    // blank page every time.
    settings.topShift = label::limitedShiftText(read("DmpTop", "0"), label::topShiftLimits());
    settings.leftShift = label::limitedShiftText(read("DmpLft", "0"), label::leftShiftLimits());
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
