#pragma once
// The process table with which the program tests whether a database server
// runs and ends one.
//
// The desktop this program came from listed top-level windows and their
// processes; Linux has no such list, so the table holds every process of
// the machine, read from /proc. Only processes of the current user may ever
// be ended.

#include <QList>
#include <QString>

// One process as a source reports it.
struct ProcessEntry {
    QString exeFile; // file name of the executable, as it is spelt
    qint64 processId = 0;
    uint ownerUid = 0;
};

// Where the table comes from; the real one reads /proc, tests give a fake.
class ProcessSource
{
public:
    virtual ~ProcessSource() = default;
    virtual QList<ProcessEntry> processes() = 0;
    virtual uint currentUid() const = 0;
    // Asks the process to end (SIGTERM); false when the request failed.
    virtual bool terminate(qint64 processId) = 0;
};

// The machine's processes from /proc; zombies count as gone.
ProcessSource &systemProcesses();

struct TProcessInfo {
    QString ExeFile; // upper case
    qint64 ProcessId = 0;
    uint OwnerUid = 0;
};

class ProcessViewer
{
public:
    // No source: the machine's processes.
    explicit ProcessViewer(ProcessSource *source = nullptr);

    // nullptr puts the machine's processes back. Not owned.
    void setSource(ProcessSource *source);
    // How long KillProcess waits for a process to go.
    void setKillWait(int milliseconds) { m_killWaitMs = milliseconds; }

    void RefreshProcessList();
    const QList<TProcessInfo> &ProcessTable() const { return m_table; }

    // Whether a process whose upper-case executable name contains the
    // upper-case file name of path runs; a path without a file name (empty,
    // a folder, a drive) gives false.
    bool IsProcessRunning(const QString &path);
    // Ends a process of the current user and waits (events keep being
    // processed) until it is gone or the wait is over. True when it is gone;
    // a process of another user, process 1 and this program itself are
    // never signalled and answer false.
    bool KillProcess(qint64 processId);
    // Ends the first process whose executable's file name is the file name
    // of path (in any case), or with all every one of them in turn,
    // stopping at the first that does not go. A name that merely contains
    // it is another program. False when path names no file (a folder, a
    // missing file) or when a process stayed; no match at all answers true.
    bool KillProcessByName(const QString &path, bool all);

private:
    ProcessSource &source() const;
    // The first process whose upper-case executable name contains, or is,
    // upperName.
    enum class NameMatch { Contains, Exact };
    const TProcessInfo *firstMatch(const QString &upperName, NameMatch match) const;
    bool isListed(qint64 processId) const;

    ProcessSource *m_source = nullptr;
    QList<TProcessInfo> m_table;
    int m_killWaitMs = 3000;
};

// The upper-case file-name part of a path given with '\' or '/'.
QString upperFileName(const QString &path);

// The program's one process table.
ProcessViewer &processViewer();
