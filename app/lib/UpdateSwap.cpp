#include "UpdateSwap.h"

#include "ProgramFolder.h"
#include "SafeSave.h"
#include "UpdateHandOver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace updateswap {

namespace {

// The journal of a swap under way; renamed to the second name once the
// swap is being undone (a rename needs no room on a full disk).
const QString kSwapJournal = QStringLiteral(".UpDate.swap");
const QString kUndoJournal = QStringLiteral(".UpDate.undo");
// A journal names a handful of files.
constexpr qint64 kMaxJournalBytes = 64 * 1024;

struct Entry {
    QString name;
    bool hadOld = false; // a file stood at the target before the swap
};

struct Journal {
    QString version;
    QList<Entry> entries;
};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(encoded(path).constData(), &info) == 0;
}

bool removeIfThere(const QString &path)
{
    return ::unlink(encoded(path).constData()) == 0 || errno == ENOENT;
}

// The renames reach the disk.
void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isBareName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

QByteArray journalText(const Journal &journal)
{
    QByteArray text = "Pelvaro update swap\nversion " + journal.version.toUtf8() + '\n';
    for (const Entry &entry : journal.entries)
        text += "file " + QByteArray(entry.hadOld ? "old " : "new ") + entry.name.toUtf8() + '\n';
    return text;
}

std::optional<Journal> readJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(kMaxJournalBytes).split('\n');
    if (lines.value(0) != "Pelvaro update swap" || !lines.value(1).startsWith("version "))
        return std::nullopt;
    Journal journal;
    journal.version = QString::fromUtf8(lines[1].mid(8));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        const bool hadOld = line.startsWith("file old ");
        if (!hadOld && !line.startsWith("file new "))
            return std::nullopt;
        const QString name = QString::fromUtf8(line.mid(9));
        if (!isBareName(name))
            return std::nullopt;
        journal.entries.append({name, hadOld});
    }
    return journal;
}

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

// Swaps one staged file in, the old one kept as backup (a second name for
// it, so that the target never goes missing). Done already when the
// staged file is gone.
bool swapOne(const QString &folder, const Entry &entry, QString &error)
{
    const QString staged = stagedFile(folder, entry.name);
    if (!exists(staged))
        return true;
    const QByteArray target = encoded(folder + entry.name);
    const QByteArray backup = encoded(backupFile(folder, entry.name));
    if (entry.hadOld && (!removeIfThere(backupFile(folder, entry.name)) || ::link(target, backup) != 0)) {
        error = QStringLiteral("cannot keep the old %1: ").arg(quoted(entry.name)) + systemError();
        return false;
    }
    if (::rename(encoded(staged).constData(), target.constData()) != 0) {
        error = QStringLiteral("cannot put %1 in place: ").arg(quoted(entry.name)) + systemError();
        return false;
    }
    return true;
}

// Puts the old file back (or removes a file that was not there before).
// Done already when neither the staged file nor the backup is left.
bool putBack(const QString &folder, const Entry &entry, QString &error)
{
    const QString target = folder + entry.name;
    const QString staged = stagedFile(folder, entry.name);
    const QString backup = backupFile(folder, entry.name);
    bool back = true;
    if (exists(staged)) {
        // Never swapped in: the old file is in place (the backup, if any,
        // is a second name for it).
        back = removeIfThere(staged) && (!entry.hadOld || removeIfThere(backup));
    } else if (entry.hadOld) {
        back = !exists(backup) || ::rename(encoded(backup).constData(), encoded(target).constData()) == 0;
    } else {
        back = removeIfThere(target);
    }
    if (!back)
        error = QStringLiteral("cannot put the old %1 back: ").arg(quoted(entry.name)) + systemError();
    return back;
}

// Every file is where it belongs: the journal goes, once the renames are
// on the disk, and then what was kept beside the files.
void closeJournal(const QString &folder, const QString &journalName, const Journal &journal)
{
    syncFolder(folder);
    QFile::remove(folder + journalName);
    syncFolder(folder);
    for (const Entry &entry : journal.entries) {
        QFile::remove(stagedFile(folder, entry.name));
        QFile::remove(backupFile(folder, entry.name));
    }
}

class Steps
{
public:
    explicit Steps(const StepHook &hook)
        : m_hook(hook)
    {
    }
    void next()
    {
        if (m_hook)
            m_hook(m_count);
        ++m_count;
    }

private:
    StepHook m_hook;
    int m_count = 0;
};

Outcome rollBack(const QString &folder, const Journal &journal, Outcome outcome, Steps &steps)
{
    if (exists(folder + kSwapJournal)) {
        ::rename(encoded(folder + kSwapJournal).constData(), encoded(folder + kUndoJournal).constData());
        syncFolder(folder);
    }
    outcome.version = journal.version;
    for (auto it = journal.entries.crbegin(); it != journal.entries.crend(); ++it) {
        QString error;
        if (!putBack(folder, *it, error)) {
            // The journal stays, and with it every backup: the next start
            // tries again.
            outcome.status = Outcome::Status::Stuck;
            outcome.failedFile = it->name;
            outcome.detail += (outcome.detail.isEmpty() ? QString() : QStringLiteral("; ")) + error;
            return outcome;
        }
        steps.next();
    }
    closeJournal(folder, kUndoJournal, journal);
    outcome.status = Outcome::Status::RolledBack;
    return outcome;
}

Outcome rollForward(const QString &folder, const Journal &journal, Steps &steps)
{
    Outcome outcome;
    outcome.version = journal.version;
    for (const Entry &entry : journal.entries) {
        QString error;
        if (!swapOne(folder, entry, error)) {
            outcome.failedFile = entry.name;
            outcome.detail = error;
            return rollBack(folder, journal, outcome, steps);
        }
        steps.next();
    }
    closeJournal(folder, kSwapJournal, journal);
    outcome.status = Outcome::Status::Done;
    return outcome;
}

// What a run cut short before its journal was written leaves: staged
// files and the temporary files of those and of the journal. (Backups
// without a journal stay: the next swap replaces them, and one left by an
// older updater may be the only copy of an old file.)
void removeStrayFiles(const QString &folder)
{
    const QStringList patterns = {QStringLiteral(".*.update-new"), QStringLiteral(".*.update-new.*"),
                                  kSwapJournal + QStringLiteral(".*")};
    const QStringList names = QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        QFile::remove(folder + name);
}

} // namespace

QString stagedFile(const QString &folder, const QString &name)
{
    return folder + u'.' + name + QStringLiteral(".update-new");
}

QString backupFile(const QString &folder, const QString &name)
{
    return folder + u'.' + name + QStringLiteral(".update-old");
}

FolderLock::FolderLock(const QString &folder, Mode mode)
{
    m_fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    int result = 0;
    do {
        result = ::flock(m_fd, LOCK_EX | (mode == Mode::TryOnce ? LOCK_NB : 0));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Outcome swapIn(const QString &folder, const QStringList &names, const QString &version, const StepHook &step)
{
    Journal journal;
    journal.version = version;
    for (const QString &name : names)
        journal.entries.append({name, exists(folder + name)});
    Steps steps(step);

    QString error;
    if (!SafeSave::writeWhole(folder + kSwapJournal, journalText(journal), SafeSave::kPrivate, &error)) {
        Outcome outcome;
        outcome.detail = QStringLiteral("cannot record the swap: ") + error;
        return rollBack(folder, journal, outcome, steps);
    }
    syncFolder(folder);
    steps.next();
    return rollForward(folder, journal, steps);
}

std::optional<Outcome> settleInterruptedSwap(const QString &folder)
{
    const FolderLock lock(folder, FolderLock::Mode::TryOnce);
    if (!lock.held())
        return std::nullopt;
    const bool undoing = exists(folder + kUndoJournal);
    if (!undoing && !exists(folder + kSwapJournal)) {
        removeStrayFiles(folder);
        return std::nullopt;
    }
    const QString path = folder + (undoing ? kUndoJournal : kSwapJournal);
    const std::optional<Journal> journal = readJournal(path);
    if (!journal) {
        Outcome outcome;
        outcome.status = Outcome::Status::Stuck;
        outcome.detail = QStringLiteral("cannot read ") + path;
        return outcome;
    }
    Steps steps({});
    return undoing ? rollBack(folder, *journal, Outcome{}, steps) : rollForward(folder, *journal, steps);
}

QString settledText(const Outcome &outcome)
{
    switch (outcome.status) {
    case Outcome::Status::Done:
        return QStringLiteral("중단되었던 업그레이드를 마쳤습니다. 버전: %1").arg(outcome.version);
    case Outcome::Status::RolledBack:
        return QStringLiteral("중단되었던 업그레이드를 마치지 못해 프로그램을 이전 그대로 되돌렸습니다.");
    case Outcome::Status::Stuck:
        break;
    }
    return outcome.failedFile.isEmpty()
        ? QStringLiteral("중단되었던 업그레이드를 정리하지 못했습니다. 프로그램을 다시 시작하면 다시 시도합니다.")
        : QStringLiteral("중단되었던 업그레이드를 정리하지 못했습니다(%1 파일). 프로그램을 다시 시작하면 다시 "
                         "시도합니다.")
              .arg(outcome.failedFile);
}

std::optional<Outcome> settleInterruptedUpdate(const QString &folder, const QString &archive)
{
    const std::optional<Outcome> outcome = settleInterruptedSwap(folder);
    if (!outcome)
        return std::nullopt;
    QFile::remove(archive);
    QFile::remove(archive + handover::kSignatureSuffix);
    leaveUpdateResult(folder, settledText(*outcome));
    return outcome;
}

void settleUpdateAtProgramStart(char *argv[])
{
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    struct stat running;
    const bool known = ::stat("/proc/self/exe", &running) == 0;
    if (!settleInterruptedUpdate(programFolder(), programFile(handover::kArchiveName)))
        return;
    struct stat inPlace;
    if (known && ::stat(self.constData(), &inPlace) == 0
        && (inPlace.st_ino != running.st_ino || inPlace.st_dev != running.st_dev))
        ::execv(self.constData(), argv);
}

} // namespace updateswap
