#pragma once
// The label section "Prentor" of the settings file. The host writes the
// recipient (DmAddr, DmSangHo, DmName, DmPost) before each call; the label
// dialog remembers its font and shifts there (DmFont, DmpTop, DmpLft).

#include <QString>

struct LabelSettings {
    QString address;   // DmAddr
    QString company;   // DmSangHo
    QString name;      // DmName
    QString postCode;  // DmPost, "ddd-ddd" or empty
    QString fontName;  // DmFont
    QString topShift;  // DmpTop, tenths of a millimetre as the combo's text
    QString leftShift; // DmpLft
};

// The settings file that the host names: a plain file name ending in
// ".ini", in the program folder. Anything else (a folder part, another
// kind of file) is refused through refuseSettingsName(), so that the
// caller's text can lead to no other file.
QString labelSettingsPath(const QString &fileName);

// Raises the PlatformError that refuses a settings file name.
[[noreturn]] void refuseSettingsName();

// All seven keys; a missing file, section or key reads its default (empty,
// font "바탕", shifts "0").
LabelSettings readLabelSettings(const QString &path);

// Writes DmFont, DmpTop and DmpLft. Raises PlatformError
// "Unable to write to <path>" when the file refuses a value.
void writeRememberedSettings(const QString &path, const LabelSettings &settings);
