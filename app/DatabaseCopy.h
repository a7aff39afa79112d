#pragma once
// A copy of the live database file, taken before a job that replaces or
// empties the data (the restore, the data reset) while no connection holds
// the file, so that a job that fails can put the file back as it was.
//
// The copy lies beside the file under a name no database mask takes
// ("hAcunt.gdb.<random>.keep") and goes when the object goes; after a crash
// it stays there for the user.

#include <QString>

class DatabaseCopy
{
public:
    // Copies databaseFile when it is a local file; a server target
    // ("host:path") or a missing file keeps nothing. Raises PlatformError
    // when the copy cannot be made: the job must not run then.
    explicit DatabaseCopy(const QString &databaseFile);
    ~DatabaseCopy();
    DatabaseCopy(const DatabaseCopy &) = delete;
    DatabaseCopy &operator=(const DatabaseCopy &) = delete;

    bool isKept() const { return !m_copy.isEmpty(); }

    // Puts the kept file in place of the database file (once; afterwards
    // nothing is kept). Raises PlatformError when it cannot.
    void putBack();

private:
    QString m_file;
    QString m_copy;
};
