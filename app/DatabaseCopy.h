#pragma once
// The safety copy of the live database file that a job replacing or
// emptying the data (the restore, the data reset) takes first, while no
// connection holds the file. It lies in the back-up folder under the file's
// name and the moment ("hAcunt-20261212-231500.gdb"), readable by the owner
// only, and stays there after the job: the user can put it back by hand
// should the job's result not be what was wanted. When the job fails, the
// program puts it back itself; a job that in the end changed nothing does
// not leave it behind.

#include <QDateTime>
#include <QString>

class DatabaseCopy
{
public:
    // Copies databaseFile into folder (created when missing). A server
    // target ("host:path") or a missing file keeps nothing. Raises
    // PlatformError with a message for the user when the copy cannot be
    // written whole: the job must not run then.
    DatabaseCopy(const QString &databaseFile, const QString &folder,
                 const QDateTime &moment = QDateTime::currentDateTime());

    bool isKept() const { return !m_copy.isEmpty(); }
    // The copy's path; empty when nothing was kept.
    const QString &copyPath() const { return m_copy; }

    // Writes the kept copy over the database file, whole or not at all;
    // the copy stays. Raises PlatformError when it cannot.
    void putBack() const;

    // Removes the copy when the database file holds exactly its bytes (the
    // job changed nothing, or the copy was put back): it would only take
    // the disk's space. True when it went.
    bool dropIfUnchanged();
    // Removes the copy of a job whose changes were all rolled back.
    void drop();

    // "<base>-yyyyMMdd-HHmmss.<suffix>" for the database file's name.
    static QString copyName(const QString &databaseFile, const QDateTime &moment);

private:
    QString m_file;
    QString m_copy;
};
