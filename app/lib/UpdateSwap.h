#pragma once
// Putting an update's files into the program folder all together or not
// at all, also when the process doing it is killed half way.
//
// Every new file is first written whole beside its target (stagedFile).
// Then a journal naming the files is written and synced, and the files
// are swapped in one by one, each old one kept under a second name
// (backupFile) until all are in. The journal outlives a crash: the next
// start of the updater or of the program finishes the swap, or puts every
// old file back, before the program runs. Which files are in is read from
// the folder itself (a staged file that is gone has been swapped in), so
// each step may be repeated safely.
//
// The updater holds the folder's lock while it writes and swaps, so that
// nobody settles its half-written work meanwhile.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace updateswap {

// Where a file of the update waits to be swapped in, and where the old
// file is kept meanwhile.
QString stagedFile(const QString &folder, const QString &name);
QString backupFile(const QString &folder, const QString &name);

// An exclusive lock on the program folder (flock on the folder itself).
class FolderLock
{
public:
    enum class Mode { Wait, TryOnce };
    FolderLock(const QString &folder, Mode mode);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

struct Outcome {
    enum class Status {
        Done,       // every new file is in
        RolledBack, // every old file is back
        Stuck,      // an old file could not be put back; the journal stays for the next start
    };
    Status status = Status::RolledBack;
    QString version;    // of the release swapped
    QString failedFile; // base name of the file that could not be swapped in (or put back)
    QString detail;     // for the error output
};

// Called after the journal is written (0) and after every file swapped in
// or put back (1, 2, ...): lets a test end the process at each step.
using StepHook = std::function<void(int step)>;

// Swaps the staged files of names (base names, each staged whole and
// synced) into folder (ending with '/'), as the release version. Any
// failure puts every old file back. The caller holds the folder's lock.
Outcome swapIn(const QString &folder, const QStringList &names, const QString &version,
               const StepHook &step = {});

// Finishes a swap that was cut short, or puts every old file back when it
// cannot be finished; removes what such a swap left beside its files.
// Nothing when there was no swap to settle (or someone else holds the
// folder's lock).
std::optional<Outcome> settleInterruptedSwap(const QString &folder);

// For the user of the restarted program, about a swap that was settled.
QString settledText(const Outcome &outcome);

// What the program and the updater do first: settles a swap that was cut
// short, removes the release it came from (archive and archive + ".sig")
// so that it is not applied again, and leaves the outcome for the user
// as the updater's result. Nothing when there was nothing to settle.
std::optional<Outcome> settleInterruptedUpdate(const QString &folder, const QString &archive);

// The program's first step: settles an update of its folder that was cut
// short. When that replaced the program's own file, the program now in
// its place is started instead (argv: the program's arguments), and this
// call does not return.
void settleUpdateAtProgramStart(char *argv[]);

} // namespace updateswap
