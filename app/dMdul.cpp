#include "dMdul.h"

#include "BalanceWriter.h"
#include "DatabaseTarget.h"
#include "Dialogs.h"
#include "FirebirdClient.h"
#include "FirebirdLock.h"
#include "FirebirdRows.h"
#include "IniFile.h"
#include "PaintedWait.h"
#include "PlatformError.h"
#include "ProgramFolder.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "SqlWaitCursor.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

TdMf *dMf = nullptr;

namespace {

const QString kDriver = QStringLiteral("QIBASE");
const QString kSection = QStringLiteral("Database");
// The reserved account code of lines the ledger list leaves out.
constexpr int kReservedCode = 999;

QString settingsFile()
{
    return programFile(QStringLiteral("Pelvaro.ini"));
}

QString setting(const QString &key, const QString &defaultValue)
{
    return IniFile(settingsFile()).read(kSection, key, defaultValue);
}

QString password()
{
    return setting(QStringLiteral("Password"), QStringLiteral("plovertin"));
}

// Settings of the embedded engine for the household database. Garbage is
// collected only by the reads that meet it: with the engine's own collector
// thread besides, the two race over the old versions that a rewrite of the
// running balances leaves behind, and a list load after it can stall for
// seconds.
const char kEngineSettings[] = "GCPolicy = cooperative";

// The client library's handle of a connection Qt's driver opened.
isc_db_handle attachmentOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (db.driverName() != kDriver || !handle.isValid()
        || handle.metaType().sizeOf() != qsizetype(sizeof(isc_db_handle)))
        throw PlatformError(QStringLiteral("The database connection is not a Firebird attachment"));
    return *static_cast<const isc_db_handle *>(handle.constData());
}

QString connectionName(const char *role)
{
    static int serial = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(role)).arg(++serial);
}

std::function<void(WriteKind)> &writeStartHook()
{
    static std::function<void(WriteKind)> hook;
    return hook;
}

} // namespace

void setWriteStartHook(std::function<void(WriteKind)> hook)
{
    writeStartHook() = std::move(hook);
}

WriteKind saveKind(int editMode)
{
    return editMode == 1 ? WriteKind::Insert : WriteKind::Update;
}

WriteFailureMessage writeFailureMessage(WriteKind kind)
{
    switch (kind) {
    case WriteKind::Insert:
        return {QStringLiteral("저장에 실패했습니다. 다시 시도해 주세요."), QStringLiteral("저장실패")};
    case WriteKind::Update:
        return {QStringLiteral("수정에 실패했습니다. 다시 시도해 주세요."), QStringLiteral("수정실패")};
    case WriteKind::Delete:
        return {QStringLiteral("삭제에 실패했습니다. 다시 시도해 주세요."), QStringLiteral("삭제실패")};
    case WriteKind::Recalculation:
        break;
    }
    return {QStringLiteral("재계산에 실패했습니다."), QStringLiteral("재계산실패")};
}

// Keeps the list connection open while a list query runs on it; the last
// one to finish closes it.
class TdMf::ListUse
{
public:
    explicit ListUse(TdMf &module)
        : m_module(module)
    {
        QSqlDatabase db = QSqlDatabase::database(m_module.m_listName, false);
        if (!db.isOpen())
            m_module.open(db);
        ++m_module.m_openListQueries;
    }
    ~ListUse()
    {
        if (--m_module.m_openListQueries == 0)
            QSqlDatabase::database(m_module.m_listName, false).close();
    }
    ListUse(const ListUse &) = delete;
    ListUse &operator=(const ListUse &) = delete;

private:
    TdMf &m_module;
};

TdMf::TdMf(QObject *parent)
    : QObject(parent)
    , m_writeName(connectionName("iDatabase"))
    , m_listName(connectionName("SQLConnect"))
    , m_target(configuredTarget())
    , m_sQTmp(std::make_unique<RowModel>())
{
    // Both connections start closed.
    QSqlDatabase::addDatabase(kDriver, m_writeName);
    QSqlDatabase::addDatabase(kDriver, m_listName);
}

TdMf::~TdMf()
{
    closeAll();
    QSqlDatabase::removeDatabase(m_writeName);
    QSqlDatabase::removeDatabase(m_listName);
}

QString TdMf::configuredTarget()
{
    return DatabaseTarget::resolve(setting(QStringLiteral("Target"), QString()));
}

void TdMf::setDatabasePath(const QString &path)
{
    m_target = path;
}

// The embedded engine takes a database's settings from the first
// attachment to it; Qt's driver cannot pass them, so this one goes first and
// stays until the connections close. Should it fail, the connection's own
// attach reports why.
void TdMf::attachEngineSettings()
{
    if (m_settingsAttachment && m_settingsTarget == m_target)
        return;
    detachEngineSettings();
    if (DatabaseTarget::isOnServer(m_target))
        return;
    const QByteArray user = setting(QStringLiteral("User"), QStringLiteral("SYSDBA")).toUtf8();
    const QByteArray secret = password().toUtf8();
    const QByteArray path = QFile::encodeName(m_target);
    if (user.size() > 255 || secret.size() > 255)
        return;
    QByteArray dpb;
    dpb += char(isc_dpb_version1);
    const auto add = [&dpb](char item, const QByteArray &value) {
        dpb += item;
        dpb += char(value.size());
        dpb += value;
    };
    add(isc_dpb_user_name, user);
    add(isc_dpb_password, secret);
    add(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    add(isc_dpb_config, QByteArray(kEngineSettings));
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_attach_database(status, short(path.size()), path.constData(), &handle, short(dpb.size()), dpb.constData());
    if (status[0] == 1 && status[1] != 0)
        return;
    m_settingsAttachment = handle;
    m_settingsTarget = m_target;
}

void TdMf::detachEngineSettings()
{
    stopCollecting();
    if (m_settingsAttachment) {
        ISC_STATUS_ARRAY ignored{};
        isc_detach_database(ignored, &m_settingsAttachment);
        m_settingsAttachment = 0;
    }
}

void TdMf::open(QSqlDatabase db)
{
    // A plain path opens the file in the embedded engine, which needs a
    // lock folder the user may write.
    ensureFirebirdLockFolder();
    attachEngineSettings();
    db.setDatabaseName(m_target);
    db.setUserName(setting(QStringLiteral("User"), QStringLiteral("SYSDBA")));
    db.setPassword(password());
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    const bool opened = db.open();
    // The password is kept only as long as the attach needs it.
    db.setPassword(QString());
    if (!opened)
        throw DatabaseError(scrubbed(db.lastError().text()));
}

QString TdMf::scrubbed(const QString &text) const
{
    const QString secret = password();
    QString result = text;
    if (!secret.isEmpty())
        result.replace(secret, QStringLiteral("****"));
    return result;
}

void TdMf::connectWrite()
{
    QSqlDatabase db = QSqlDatabase::database(m_writeName, false);
    if (!db.isOpen())
        open(db);
}

bool TdMf::isWriteConnected() const
{
    return QSqlDatabase::database(m_writeName, false).isOpen();
}

QSqlDatabase TdMf::iDatabase() const
{
    return QSqlDatabase::database(m_writeName, false);
}

// A write runs on a thread of its own while the event loop goes on: nothing
// that the loop runs meanwhile (a timer, a socket, a deferred release) may
// use the connections, whose client calls the engine serves one at a time
// and whose Qt objects belong to this thread.
void TdMf::ensureIdle()
{
    if (m_writing)
        throw DatabaseError(QStringLiteral("The database is busy with a write"));
    stopCollecting();
}

void TdMf::collectInBackground(const QString &from, const QString &to)
{
    ensureIdle();
    if (!m_settingsAttachment)
        return;
    m_stopCollecting = false;
    m_collecting = true;
    m_collector = std::thread([this, db = m_settingsAttachment, from, to] {
        try {
            if (!m_stopCollecting) {
                using namespace FirebirdClient;
                Transaction transaction(db, Transaction::Mode::Read);
                Sqlda out = makeSqlda(1);
                Statement lines(transaction,
                                QStringLiteral("select count(*) from ACNTBOOK where IDAY between ? and ?"), out.get());
                qint64 count = 0;
                short indicator = 0;
                pointAt(out->sqlvar[0], &count, &indicator);
                lines.execute({from, to});
                lines.fetch(out.get());
            }
        } catch (...) {
            // Stopped, or the engine could not: the next read collects.
        }
        m_collecting = false;
    });
}

void TdMf::stopCollecting()
{
    if (!m_collector.joinable())
        return;
    m_stopCollecting = true;
    // Cancels the read until it has ended, also one that had not begun when
    // first asked.
    while (m_collecting) {
        ISC_STATUS_ARRAY ignored{};
        isc_db_handle db = m_settingsAttachment;
        fb_cancel_operation(ignored, &db, fb_cancel_raise);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_collector.join();
}

QSqlQuery TdMf::QTmp()
{
    ensureIdle();
    connectWrite();
    QSqlQuery query(iDatabase());
    query.setForwardOnly(true);
    return query;
}

QSqlQuery TdMf::openQTmp(const QString &sql, const SqlValues &values)
{
    QSqlQuery query = QTmp();
    execute(query, sql, values);
    return query;
}

int TdMf::execute(QSqlQuery &query, const QString &sql, const SqlValues &values)
{
    const BoundSql statement = bindValues(sql, values);
    if (!query.prepare(statement.text))
        throw DatabaseError(scrubbed(query.lastError().text()));
    for (const QVariant &value : statement.values) {
        // Qt's driver would write a null QString as NULL; an empty text is
        // an empty text, as the list loader binds it too.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        throw DatabaseError(scrubbed(query.lastError().text()));
    return std::max(query.numRowsAffected(), 0);
}

// What every write does first: the wait cursor, kept by the caller for as
// long as the write lasts; the connection; no transaction left open.
void TdMf::beginWrite(const WriteOptions &options, std::optional<SqlWaitCursor> &waitCursor)
{
    ensureIdle();
    if (options.waitCursor)
        waitCursor.emplace();
    if (options.connect)
        connectWrite();
    if (m_inTransaction) {
        iDatabase().rollback();
        m_inTransaction = false;
    }
    if (!isWriteConnected())
        throw DatabaseError(QStringLiteral("The database is not connected"));
}

isc_db_handle TdMf::writeAttachment()
{
    ensureIdle();
    connectWrite();
    return attachmentOf(iDatabase());
}

WriteResult TdMf::writeOnAttachment(WriteKind kind, const std::function<int(isc_db_handle)> &body,
                                    WriteOptions options, const std::function<void(isc_db_handle)> &beside)
{
    std::optional<SqlWaitCursor> waitCursor;
    beginWrite(options, waitCursor);
    WriteResult result;
    const isc_db_handle attachment = writeAttachment();
    std::optional<ListUse> listUse;
    isc_db_handle listAttachment = 0;
    if (beside) {
        // Without the list connection the write goes on alone: the read
        // beside it only spares a later one.
        try {
            listUse.emplace(*this);
            listAttachment = attachmentOf(QSqlDatabase::database(m_listName, false));
        } catch (const PlatformError &) {
            listUse.reset();
        }
    }
    try {
        // The windows keep painting while the engine works.
        m_writing = true;
        const struct Done {
            bool &writing;
            ~Done() { writing = false; }
        } done{m_writing};
        runKeepingPainted([&] {
            std::thread besideThread;
            if (listUse)
                besideThread = std::thread(beside, listAttachment);
            const struct Joined {
                std::thread &thread;
                ~Joined()
                {
                    if (thread.joinable())
                        thread.join();
                }
            } joined{besideThread};
            result.rowsAffected = body(attachment);
        });
        result.ok = true;
    } catch (const BalanceWriteError &) {
        const WriteFailureMessage message = writeFailureMessage(kind);
        showPlainMessage(message.text, message.caption);
    } catch (const PlatformError &e) {
        throw DatabaseError(scrubbed(e.message()));
    }
    return result;
}

WriteResult TdMf::write(WriteKind kind, const QString &sql, const SqlValues &values, WriteOptions options)
{
    return write(kind, [&](QSqlQuery &query) { return execute(query, sql, values); }, options);
}

WriteResult TdMf::write(WriteKind kind, const std::function<int(QSqlQuery &)> &body, WriteOptions options)
{
    if (writeStartHook())
        writeStartHook()(kind);
    std::optional<SqlWaitCursor> waitCursor;
    beginWrite(options, waitCursor);
    QSqlDatabase db = iDatabase();
    if (!db.transaction())
        throw DatabaseError(scrubbed(db.lastError().text()));
    m_inTransaction = true;

    WriteResult result;
    bool failed = false;
    try {
        {
            QSqlQuery query(db);
            result.rowsAffected = body(query);
        }
        if (!db.commit())
            throw DatabaseError(scrubbed(db.lastError().text()));
        m_inTransaction = false;
        result.ok = true;
    } catch (...) {
        failed = true;
    }
    if (failed) {
        db.rollback();
        m_inTransaction = false;
        result.rowsAffected = 0;
        const WriteFailureMessage message = writeFailureMessage(kind);
        showPlainMessage(message.text, message.caption);
    }
    return result;
}

void TdMf::loadFrom(QSqlDatabase db, RowModel &model, const QString &sql, const SqlValues &values)
{
    try {
        loadRows(model, attachmentOf(db), sql, values);
    } catch (const PlatformError &e) {
        model.close();
        throw DatabaseError(scrubbed(e.message()));
    }
}

void TdMf::openList(RowModel &model, const QString &sql, const SqlValues &values)
{
    ensureIdle();
    ListUse use(*this);
    loadFrom(QSqlDatabase::database(m_listName, false), model, sql, values);
}

void TdMf::openQuery(RowModel &model, const QString &sql, const SqlValues &values)
{
    ensureIdle();
    connectWrite();
    loadFrom(iDatabase(), model, sql, values);
}

bool TdMf::isListConnected() const
{
    return QSqlDatabase::database(m_listName, false).isOpen();
}

QString TdMf::newJpno(const QDateTime &moment)
{
    for (QDateTime at = moment;; at = at.addSecs(1)) {
        const QString key = jpnoText(at);
        QSqlQuery taken = openQTmp(QStringLiteral("select count(*) from ACNTBOOK where JPNO=:JPNO"),
                                   {{QStringLiteral("JPNO"), key}});
        if (taken.next() && taken.value(0).toLongLong() == 0)
            return key;
    }
}

int TdMf::newMcd()
{
    QSqlQuery query = openQTmp(QStringLiteral("Select Max(MCD) from CUSTOMER"));
    query.next();
    return query.value(0).toInt() + 1;
}

AccountKeys TdMf::newAccountKeys()
{
    // Codes of deleted titles may live on in ledger lines, so the new code
    // also stays above those: a line must never change its title.
    QSqlQuery query = openQTmp(QStringLiteral(
        "select (select Max(CD2) from ACCOUNT where CD2<>:RESERVED),"
        " (select Max(GCD2) from ACNTBOOK where GCD2<>:RESERVED),"
        " (select Max(ODER) from ACCOUNT where CD1=1) from RDB$DATABASE"),
        {{QStringLiteral("RESERVED"), kReservedCode}});
    query.next();
    AccountKeys keys;
    keys.code = std::max({query.value(0).toInt(), query.value(1).toInt(), 0}) + 1;
    if (keys.code == kReservedCode)
        ++keys.code;
    keys.order = query.value(2).toInt() + 1;
    return keys;
}

void TdMf::closeAll()
{
    stopCollecting();
    QSqlDatabase write = iDatabase();
    if (m_inTransaction) {
        write.rollback();
        m_inTransaction = false;
    }
    write.close();
    QSqlDatabase::database(m_listName, false).close();
    detachEngineSettings();
}

