#pragma once
// The updater UpDate: started by the program after it has fetched and
// checked "Pelvaro.zip", it waits for the program to end, checks the
// archive again, puts its files in place and starts the program again.
//
// An archive is used only when its signature verifies, its release is
// newer than the installed one, and every entry in it is a plain file with
// one of the known base names of the program folder (no folders, no "..",
// no absolute paths, no links). Database, settings and other user files
// are never among the known names. Unpacked, it may hold no more than a
// few times the archive limit, and must fit the disk. Its files go in all
// together or not at all, also across a crash (UpdateSwap.h), and the
// archive is removed once it has been tried, so that it is never applied
// twice.

#include "UpdateSwap.h"

#include <QString>
#include <QStringList>

#include <optional>

class QFile;

// The base names an update archive may bring.
const QStringList &knownUpdateFiles();

// Unpacked, an archive may hold at most this many times the archive limit.
inline constexpr qint64 kUnpackedPerArchive = 4;

struct UnpackResult {
    enum class Status {
        Installed,
        BadContent, // no zip, what it may not hold, a damaged entry, or one larger than it declares
        TooLarge,   // unpacked, more than the limit
        NoSpace,    // no room on the disk for it
        NotWritten, // writing or swapping failed; the old files are back
        Stuck,      // swapping failed and an old file could not be put back; the next start tries again
    };
    Status status = Status::BadContent;
    QString error;       // why nothing was put in place
    QString failedFile;  // the base name of the file that could not be written or replaced
    QStringList written; // base names put in place
};

// Unpacks the zip archive read from archive (an open file) into folder
// (ending with '/') as the release version. Every entry is checked before
// the first file is written, and the sizes they declare against
// maxUnpackedBytes and the disk's free room; every file is written and
// synced beside its target, counting what it inflates to, and the new
// files are swapped in only when all were written. A failure at any step
// puts every old file back. step is for tests (UpdateSwap.h).
UnpackResult installArchive(QFile &archive, const QString &folder, qint64 maxUnpackedBytes,
                            const QString &version = {}, const updateswap::StepHook &step = {});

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

// Waits until process pid has ended (a later process given the same id
// does not count); false when it still runs at the deadline.
bool waitForProcessEnd(qint64 pid, int deadlineMs);

struct UpdateResult {
    enum class Outcome { NothingToDo, Applied, Refused, Failed, NotEnded };
    Outcome outcome = Outcome::NothingToDo;
    QString message; // for the user of the restarted program; empty when there is nothing to say
    QString detail;  // for the error output
};

// Checks the archive against its signature and the installed release and
// puts its files into folder (ending with '/'); then removes the archive
// and its signature, whatever the outcome. Nothing to do without an
// archive.
UpdateResult applyUpdate(const UpdaterSettings &settings, const QString &folder, const QString &installedVersion);

// The process that handed over, and how long it may take to end (it
// shrinks its window away and closes its database first).
struct WaitFor {
    qint64 pid = 0; // 0: nobody handed over
    int deadlineMs = 60 * 1000;
};

// What the updater does before it starts the program again: waits for
// the process that handed over to end (when it does not, the release is
// removed and nothing changes), settles a swap that an earlier run did not
// live to finish (its release is then used up), or else applies the
// release (applyUpdate).
UpdateResult runUpdate(const UpdaterSettings &settings, const QString &folder, const QString &installedVersion,
                       const WaitFor &wait);
