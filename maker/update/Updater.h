#pragma once
// The updater UpDate: started by the program after it has fetched and
// checked "Pelvaro.zip", it waits for the program to end, unpacks the
// archive over the program folder and starts the program again.
//
// An archive is unpacked only when its signature verifies, and only when
// every entry in it is a plain file with one of the known base names of
// the program folder (no folders, no "..", no absolute paths, no links);
// otherwise nothing at all is written. Database, settings and other user
// files are never among the known names.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The base names an update archive may bring.
const QStringList &knownUpdateFiles();

struct UnpackResult {
    bool ok = false;
    QString error;       // why nothing (or not everything) was written
    QStringList written; // base names put in place
};

// Unpacks the zip archive held in archive into folder (ending with '/').
// Every entry is checked before the first file is written; files are
// written beside their targets and put in place once all were written.
UnpackResult unpackUpdate(const QByteArray &archive, const QString &folder);

// What the updater works on, from the registry values and the "ZipList"
// keys the program wrote.
struct UpdaterSettings {
    QString program;   // full path of the program to wait for and restart
    QString iniFile;   // settings file with the public key
    QString archive;   // the archive
    QString signature; // its signature, archive + ".sig"
};

// The settings of the program folder; an error text when a value points
// outside the folder.
struct SettingsResult {
    std::optional<UpdaterSettings> settings;
    QString error;
};
SettingsResult readUpdaterSettings();

// Whether a process runs the executable at path (processes whose
// executable can be read: the user's own, or all for root).
bool isProgramRunning(const QString &path);

// Checks the archive's signature and unpacks it over folder (ending
// with '/'); nothing is written when the signature does not verify.
UnpackResult applyUpdate(const UpdaterSettings &settings, const QString &folder);
