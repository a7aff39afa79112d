#pragma once
// Small pieces for talking to the Firebird client library directly, shared
// by the list loader and the balance writer: status texts, descriptor
// areas, input parameters, and a transaction and a statement that give
// their handles back on every path.

#include <QString>
#include <QVariant>

#include <ibase.h>

#include <memory>
#include <string>
#include <vector>

namespace FirebirdClient {

constexpr unsigned short kDialect = 3;
constexpr short kUtf8CharsetId = 4;

// The engine's message for a failed call.
QString statusText(const ISC_STATUS *status);
bool failed(const ISC_STATUS *status);
// Throws PlatformError with the engine's message when the call failed.
void check(const ISC_STATUS *status);

struct SqldaDeleter {
    void operator()(XSQLDA *da) const;
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;
// A descriptor area for count variables (at least one).
Sqlda makeSqlda(int count);

// Points a variable, in or out, at a value of this program's type (the
// engine converts to and from the column's), with its NULL flag.
void pointAt(XSQLVAR &var, double *value, short *indicator);
void pointAt(XSQLVAR &var, qint64 *value, short *indicator);

// Input values, converted to types the engine coerces to the parameter's.
class InputBuffer
{
public:
    // The variables point into the slots, so they are made once, up front.
    explicit InputBuffer(int count) { m_slots.reserve(size_t(count)); }

    void bind(XSQLVAR &var, const QVariant &value);

private:
    struct Slot {
        std::string bytes;
        short indicator = 0;
    };
    std::vector<Slot> m_slots;
};

// A transaction of its own on an attachment, rolled back unless committed.
class Transaction
{
public:
    enum class Mode {
        Read,  // read only, read committed: sees what is committed
        Write, // read committed, so that it reads what other transactions
               // of the attachment committed; no wait, since a lock held on
               // this one thread would never be freed
    };
    // Throws PlatformError when the transaction cannot start.
    Transaction(isc_db_handle db, Mode mode);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    isc_db_handle *db() { return &m_db; }
    isc_tr_handle *tr() { return &m_tr; }

private:
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
};

// One prepared statement in a transaction, dropped when it goes.
class Statement
{
public:
    // out receives the description of the result columns (may be null).
    Statement(Transaction &transaction, const QString &sql, XSQLDA *out = nullptr);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Describes the out area again after it was found too small.
    void describe(XSQLDA *out);
    // Describes the statement's "?"s into in.
    void describeInput(XSQLDA *in);
    // Binds values to the statement's "?"s in order and executes it.
    void execute(const QVariantList &values = {});
    // Executes it with the values an area described by describeInput
    // points at.
    void executeBound(XSQLDA *in);
    // False after the last row.
    bool fetch(XSQLDA *out);
    // Rows the statement inserted, updated or deleted.
    int rowsChanged();

private:
    Transaction &m_transaction;
    ISC_STATUS_ARRAY m_status{};
    isc_stmt_handle m_stmt = 0;
};

} // namespace FirebirdClient
