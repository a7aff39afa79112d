#pragma once
// The data module dMf: the write connection (iDatabase/iTransaction with
// the scratch query QTmp) and the list connection (SQLConnect, which loads
// the lists and the small list sQTmp), both on the household database.
//
// Every insert, update and delete goes through write(): its own
// transaction, rolled back with the fixed failure message of its kind when
// anything fails. Every value reaches SQL as a bound parameter, by name
// ({{"JPNO", key}} for ":JPNO") or in order (a QVariantList for "?"s).

#include "SqlStatement.h"
#include "SqlWaitCursor.h"

#include <ibase.h>

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QDateTime;
class RowModel;

// What a write does, which decides its failure message.
enum class WriteKind { Insert, Update, Delete, Recalculation };

// The save of a record inserts while a new record is entered (EditMode 1)
// and updates otherwise.
WriteKind saveKind(int editMode);

struct WriteFailureMessage {
    QString text;
    QString caption;
};
WriteFailureMessage writeFailureMessage(WriteKind kind);

struct WriteOptions {
    bool waitCursor = true; // the SQL-wait cursor while the write runs
    bool connect = true;    // connect iDatabase first when it is closed
};

struct WriteResult {
    bool ok = false;
    int rowsAffected = 0; // rows the statements changed (0 on failure)
};

// For tests: called as each write() begins, before it connects; what it
// throws fails that write the way a lost connection does.
void setWriteStartHook(std::function<void(WriteKind)> hook);

// The codes a new account title gets.
struct AccountKeys {
    int code = 1;  // CD2
    int order = 1; // ODER
};

class TdMf : public QObject
{
    Q_OBJECT
public:
    explicit TdMf(QObject *parent = nullptr);
    ~TdMf() override;

    // Pelvaro.ini, section Database: Target (default: the program folder's
    // DbData/hAcunt.gdb; a relative path is taken from the program folder;
    // "host:path" reaches a server), User (SYSDBA), Password (never shown
    // or logged). The connection text as DatabaseTarget::resolve() makes it.
    static QString configuredTarget();

    // Points both connections at the database file (or server target);
    // the data module starts with configuredTarget().
    void setDatabasePath(const QString &path);
    QString databasePath() const { return m_target; }

    // --- write connection
    // Connects iDatabase; throws PlatformError with the engine's message.
    void connectWrite();
    bool isWriteConnected() const;
    QSqlDatabase iDatabase() const;
    // The scratch query on iDatabase, connecting it first when closed.
    QSqlQuery QTmp();
    // Runs a read on QTmp and answers it positioned before its first row.
    QSqlQuery openQTmp(const QString &sql, const SqlValues &values = {});

    // The write pattern: wait cursor; connect when closed (a failure to
    // connect or to start the transaction throws PlatformError before the
    // guarded part); roll back an open transaction; start one; then,
    // guarded, the statement (or body) and the commit. Any failure in the
    // guarded part rolls back and shows the kind's message (OK, no icon).
    WriteResult write(WriteKind kind, const QString &sql, const SqlValues &values = {},
                      WriteOptions options = {});
    // The same for a write of several statements: body runs them with
    // execute() on the query it is given and answers the rows changed.
    WriteResult write(WriteKind kind, const std::function<int(QSqlQuery &)> &body,
                      WriteOptions options = {});
    // Runs one statement on query; throws PlatformError when it fails.
    // Answers the number of rows changed.
    int execute(QSqlQuery &query, const QString &sql, const SqlValues &values = {});
    // The same pattern for a write that runs in a transaction of its own on
    // the write connection's attachment (the balance writer): body answers
    // the rows changed. Body runs on a thread of its own while the windows
    // keep painting (user input waits), so it may use nothing but the
    // attachment; meanwhile every other use of the connections is refused.
    // Its BalanceWriteError (rolled back) shows the kind's message; a
    // PlatformError (nothing begun) goes to the caller. With beside, that
    // runs at the same time on a thread of its own on the list connection's
    // attachment (a read, which must not throw); without that connection
    // the write goes on alone.
    WriteResult writeOnAttachment(WriteKind kind, const std::function<int(isc_db_handle)> &body,
                                  WriteOptions options = {},
                                  const std::function<void(isc_db_handle)> &beside = {});
    // The client library's handle of the write connection, connecting it
    // first when closed.
    isc_db_handle writeAttachment();

    // --- list connection
    // Loads a list through SQLConnect (read-committed: committed rows only).
    // The connection opens for the load and closes again when no list
    // query is open. On failure the model is left closed and empty, and
    // PlatformError carries the engine's message.
    void openList(RowModel &model, const QString &sql, const SqlValues &values = {});
    // Loads a list through iDatabase (the queries that read beside the
    // writes: the account titles, the analysis); same rules otherwise.
    void openQuery(RowModel &model, const QString &sql, const SqlValues &values = {});
    bool isListConnected() const;
    // The small list of the list connection (the ledger's title pick list).
    RowModel &sQTmp() { return *m_sQTmp; }

    // --- keys of new records (read through QTmp)
    // The first free ledger-line key from moment on: its own key, or when
    // a line already has that one, the key of the next free second.
    QString newJpno(const QDateTime &moment);
    // Max(MCD) + 1; 1 for an empty table.
    int newMcd();
    // A code above every code in ACCOUNT and ACNTBOOK.GCD2 (the reserved
    // 999 left out, and never given), and Max(ODER) + 1; 1 and 1 when empty.
    AccountKeys newAccountKeys();

    // Reads the lines dated from .. to on a thread of its own, so that the
    // engine drops the former versions a rewrite of their balances left
    // behind while the program is idle, instead of in the next read that
    // meets them (the next save's). Any use of the connections stops it
    // first. Nothing on a server, whose engine collects them itself.
    void collectInBackground(const QString &from, const QString &to);
    bool isCollecting() const { return m_collecting; }

    // Closes both connections (restore, end of program).
    void closeAll();

private:
    class ListUse;

    void open(QSqlDatabase db);
    // Refuses any use of the connections while a write runs; stops a
    // collection in the background.
    void ensureIdle();
    void stopCollecting();
    void beginWrite(const WriteOptions &options, std::optional<SqlWaitCursor> &waitCursor);
    void attachEngineSettings();
    void detachEngineSettings();
    QString scrubbed(const QString &text) const;
    void loadFrom(QSqlDatabase db, RowModel &model, const QString &sql, const SqlValues &values);

    QString m_writeName;
    QString m_listName;
    QString m_target;
    bool m_inTransaction = false;
    bool m_writing = false; // a write on the attachment is under way
    int m_openListQueries = 0;
    // Attached before the connections: see attachEngineSettings(). The
    // collection in the background reads on it.
    isc_db_handle m_settingsAttachment = 0;
    std::thread m_collector;
    std::atomic<bool> m_collecting{false};
    std::atomic<bool> m_stopCollecting{false};
    QString m_settingsTarget;
    std::unique_ptr<RowModel> m_sQTmp;
};

// The one data module, created by the start-up after the main window.
extern TdMf *dMf;
