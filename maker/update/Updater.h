#pragma once
// The updater UpDate: started by the program after it has fetched and
// checked "Pelvaro.zip", it waits for the program to end, checks the
// archive again, puts its files in place and starts the program again.
//
// An archive is used only when its signature verifies, its release is
// newer than the installed one, and every entry in it is a plain file with
// one of the known base names of the program folder (no folders, no "..",
// no absolute paths, no links). Database, settings and other user files
// are never among the known names. Its files go in all together or not at
// all, and the archive is removed once it has been tried, so that it is
// never applied twice.

#include <QString>
#include <QStringList>

#include <optional>

class QFile;

// The base names an update archive may bring.
const QStringList &knownUpdateFiles();

struct UnpackResult {
    enum class Status {
        Installed,
        BadContent, // the archive is no zip, or holds what it may not
        NotWritten, // writing or swapping failed; the old files are back
    };
    Status status = Status::BadContent;
    QString error;       // why nothing was put in place
    QStringList written; // base names put in place
};

// Unpacks the zip archive read from archive (an open file) into folder
// (ending with '/'). Every entry is checked before the first file is
// written; every file is written and synced beside its target, and the
// new files are swapped in only when all were written. A failure at any
// step puts every old file back.
UnpackResult installArchive(QFile &archive, const QString &folder);

// What the updater works on, from the registry values and the "ZipList"
// keys the program wrote.
struct UpdaterSettings {
    QString program;   // full path of the program to wait for and restart
    QString iniFile;   // settings file with the public key and the archive limit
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

struct UpdateResult {
    enum class Outcome { NothingToDo, Applied, Refused, Failed };
    Outcome outcome = Outcome::NothingToDo;
    QString message; // for the user of the restarted program; empty when there is nothing to say
    QString detail;  // for the error output
};

// Checks the archive against its signature and the installed release and
// puts its files into folder (ending with '/'); then removes the archive
// and its signature, whatever the outcome. Nothing to do without an
// archive.
UpdateResult applyUpdate(const UpdaterSettings &settings, const QString &folder, const QString &installedVersion);
