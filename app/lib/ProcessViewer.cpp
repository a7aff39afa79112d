#include "ProcessViewer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProcFsSource final : public ProcessSource
{
public:
    QList<ProcessEntry> processes() override
    {
        QList<ProcessEntry> result;
        const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            bool numeric = false;
            const qint64 pid = name.toLongLong(&numeric);
            if (!numeric)
                continue;
            const QString dir = QStringLiteral("/proc/") + name;
            struct stat st {};
            if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
                continue; // gone meanwhile
            if (isZombie(dir))
                continue;
            const QString exe = exeFileName(dir);
            if (!exe.isEmpty())
                result.append({exe, pid, uint(st.st_uid)});
        }
        return result;
    }

    uint currentUid() const override { return uint(::geteuid()); }

    bool terminate(qint64 processId) override
    {
        return processId > 0 && ::kill(pid_t(processId), SIGTERM) == 0;
    }

private:
    // A process that has ended but is not yet reaped by its parent.
    static bool isZombie(const QString &dir)
    {
        QFile stat(dir + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        // "pid (comm) S ...": the state follows the last ')'.
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && close + 2 < line.size() && line[close + 2] == 'Z';
    }

    // The executable's file name; its short name when the link cannot be
    // read (processes of other users).
    static QString exeFileName(const QString &dir)
    {
        QString target = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
        if (!target.isEmpty()) {
            const QString deleted = QStringLiteral(" (deleted)");
            if (target.endsWith(deleted))
                target.chop(deleted.size());
            return QFileInfo(target).fileName();
        }
        QFile comm(dir + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
};

} // namespace

ProcessSource &systemProcesses()
{
    static ProcFsSource source;
    return source;
}

QString upperFileName(const QString &path)
{
    const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
    return path.mid(cut + 1).toUpper();
}

ProcessViewer::ProcessViewer(ProcessSource *source)
    : m_source(source)
{
}

void ProcessViewer::setSource(ProcessSource *source)
{
    m_source = source;
    m_table.clear();
}

ProcessSource &ProcessViewer::source() const
{
    return m_source ? *m_source : systemProcesses();
}

void ProcessViewer::RefreshProcessList()
{
    m_table.clear();
    const QList<ProcessEntry> entries = source().processes();
    m_table.reserve(entries.size());
    for (const ProcessEntry &e : entries)
        m_table.append({e.exeFile.toUpper(), e.processId, e.ownerUid});
}

const TProcessInfo *ProcessViewer::firstMatch(const QString &upperName, NameMatch match) const
{
    for (const TProcessInfo &info : m_table) {
        if (match == NameMatch::Contains ? info.ExeFile.contains(upperName) : info.ExeFile == upperName)
            return &info;
    }
    return nullptr;
}

bool ProcessViewer::isListed(qint64 processId) const
{
    for (const TProcessInfo &info : m_table) {
        if (info.ProcessId == processId)
            return true;
    }
    return false;
}

bool ProcessViewer::IsProcessRunning(const QString &path)
{
    const QString name = upperFileName(path);
    // Every name contains the empty one: a path without a file name (a
    // folder, a drive) must name no process rather than all of them.
    if (name.isEmpty())
        return false;
    RefreshProcessList();
    return firstMatch(name, NameMatch::Contains) != nullptr;
}

bool ProcessViewer::KillProcess(qint64 processId)
{
    // The system's first process and this program are never ended from here.
    if (processId <= 1 || processId == QCoreApplication::applicationPid())
        return false;
    RefreshProcessList();
    const TProcessInfo *info = nullptr;
    for (const TProcessInfo &candidate : m_table) {
        if (candidate.ProcessId == processId) {
            info = &candidate;
            break;
        }
    }
    if (!info)
        return true;
    if (info->OwnerUid != source().currentUid())
        return false;
    source().terminate(processId);

    RefreshProcessList();
    if (!isListed(processId))
        return true;
    // Wait for it to go, keeping the program responsive meanwhile.
    const QDeadlineTimer deadline(m_killWaitMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        RefreshProcessList();
        if (!isListed(processId) || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return !isListed(processId);
}

bool ProcessViewer::KillProcessByName(const QString &path, bool all)
{
    // Only a server that is there to be run can be ended: a folder's name,
    // or any part of a name, would end every program that merely contains it.
    const QString name = upperFileName(path);
    if (name.isEmpty() || !QFileInfo(path).isFile())
        return false;
    RefreshProcessList();
    if (!all) {
        const TProcessInfo *match = firstMatch(name, NameMatch::Exact);
        return !match || KillProcess(match->ProcessId);
    }
    for (;;) {
        RefreshProcessList();
        const TProcessInfo *match = firstMatch(name, NameMatch::Exact);
        if (!match)
            return true;
        if (!KillProcess(match->ProcessId))
            return false;
    }
}

ProcessViewer &processViewer()
{
    static ProcessViewer viewer;
    return viewer;
}
