#include "BalanceWriter.h"

#include "LedgerLogic.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr unsigned short kDialect = 3;
constexpr short kUtf8CharsetId = 4;
constexpr int kDbKeySize = 8;

QString statusText(const ISC_STATUS *status)
{
    QString text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf8(buffer);
    }
    return text;
}

void check(const ISC_STATUS *status)
{
    if (status[0] == 1 && status[1] != 0)
        throw PlatformError(statusText(status));
}

struct SqldaDeleter {
    void operator()(XSQLDA *da) const { std::free(da); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

Sqlda makeSqlda(int count)
{
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(count)));
    if (!da)
        throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = short(count);
    return Sqlda(da);
}

// The run's transaction: rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(isc_db_handle db)
        : m_db(db)
    {
        // Read committed, so that the range read sees the write just
        // committed through the other transaction of the attachment; no
        // wait, since a lock held on this one thread would never be freed.
        static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
        ISC_STATUS_ARRAY status{};
        isc_start_transaction(status, &m_tr, 1, &m_db, short(sizeof tpb), tpb);
        check(status);
    }
    ~Transaction()
    {
        if (m_tr) {
            ISC_STATUS_ARRAY ignored{};
            isc_rollback_transaction(ignored, &m_tr);
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        ISC_STATUS_ARRAY status{};
        isc_commit_transaction(status, &m_tr);
        check(status);
    }
    isc_db_handle *db() { return &m_db; }
    isc_tr_handle *tr() { return &m_tr; }

private:
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
};

class Statement
{
public:
    Statement(Transaction &transaction, const char *sql, XSQLDA *out)
        : m_transaction(transaction)
    {
        isc_dsql_allocate_statement(m_status, transaction.db(), &m_stmt);
        check(m_status);
        isc_dsql_prepare(m_status, transaction.tr(), &m_stmt, 0, sql, kDialect, out);
        check(m_status);
    }
    ~Statement()
    {
        ISC_STATUS_ARRAY ignored{};
        if (m_stmt)
            isc_dsql_free_statement(ignored, &m_stmt, DSQL_drop);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Sqlda describeInput(int count)
    {
        Sqlda in = makeSqlda(count);
        isc_dsql_describe_bind(m_status, &m_stmt, SQLDA_VERSION1, in.get());
        check(m_status);
        if (in->sqld != count)
            throw PlatformError(QStringLiteral("The statement takes %1 parameters, %2 expected").arg(in->sqld).arg(count));
        return in;
    }
    void execute(XSQLDA *in)
    {
        isc_dsql_execute(m_status, m_transaction.tr(), &m_stmt, SQLDA_VERSION1, in);
        check(m_status);
    }
    // False after the last row.
    bool fetch(XSQLDA *out)
    {
        const ISC_STATUS rc = isc_dsql_fetch(m_status, &m_stmt, SQLDA_VERSION1, out);
        if (rc == 100)
            return false;
        check(m_status);
        return true;
    }

private:
    Transaction &m_transaction;
    ISC_STATUS_ARRAY m_status{};
    isc_stmt_handle m_stmt = 0;
};

void bindText(XSQLVAR &var, const QByteArray &utf8, short &indicator)
{
    if (utf8.size() > 32765)
        throw PlatformError(QStringLiteral("Parameter value too long"));
    indicator = 0;
    var.sqltype = SQL_TEXT | 1;
    var.sqlsubtype = kUtf8CharsetId;
    var.sqllen = short(utf8.size());
    var.sqldata = const_cast<char *>(utf8.constData());
    var.sqlind = &indicator;
}

double doubleOrNull(const XSQLVAR &var, double null)
{
    return *var.sqlind < 0 ? null : *reinterpret_cast<const double *>(var.sqldata);
}

using DbKey = std::array<char, kDbKeySize>;

} // namespace

BalanceRewrite rewriteBalances(isc_db_handle db, Currency opening, const QString &from, const QString &to)
{
    Transaction transaction(db);

    // The range, in the order the balance runs.
    std::vector<DbKey> keys;
    std::vector<Ledger::StoredLine> lines;
    {
        Sqlda out = makeSqlda(4);
        Statement select(transaction,
                         "select RDB$DB_KEY, INMONY, OTMONY, SMMONY from ACNTBOOK"
                         " where IDAY between ? and ? order by IDAY, JPNO",
                         out.get());
        if (out->sqld != 4 || (out->sqlvar[0].sqltype & ~1) != SQL_TEXT || out->sqlvar[0].sqllen != kDbKeySize)
            throw PlatformError(QStringLiteral("Unexpected columns in the ledger range"));
        DbKey key{};
        double amounts[3] = {};
        short indicators[4] = {};
        out->sqlvar[0].sqldata = key.data();
        for (int i = 0; i < 4; ++i) {
            XSQLVAR &var = out->sqlvar[i];
            var.sqlind = &indicators[i];
            var.sqltype |= 1;
            if (i > 0) {
                // The engine converts the amounts to doubles whatever their type.
                var.sqltype = SQL_DOUBLE | 1;
                var.sqlscale = 0;
                var.sqllen = sizeof(double);
                var.sqldata = reinterpret_cast<char *>(&amounts[i - 1]);
            }
        }
        const QByteArray fromText = from.toUtf8();
        const QByteArray toText = to.toUtf8();
        Sqlda in = select.describeInput(2);
        short inIndicators[2] = {};
        bindText(in->sqlvar[0], fromText, inIndicators[0]);
        bindText(in->sqlvar[1], toText, inIndicators[1]);
        select.execute(in.get());
        // A NULL amount counts as 0; a NULL balance never equals a computed one.
        constexpr double nullBalance = std::numeric_limits<double>::quiet_NaN();
        while (select.fetch(out.get())) {
            keys.push_back(key);
            lines.push_back({doubleOrNull(out->sqlvar[1], 0), doubleOrNull(out->sqlvar[2], 0),
                             doubleOrNull(out->sqlvar[3], nullBalance)});
        }
    }

    BalanceRewrite result;
    result.lines = int(lines.size());
    try {
        const std::vector<Ledger::BalanceChange> changes = Ledger::changedBalances(opening, lines);
        if (!changes.empty()) {
            Statement update(transaction, "update ACNTBOOK set SMMONY=? where RDB$DB_KEY=?", nullptr);
            Sqlda in = update.describeInput(2);
            double balance = 0;
            DbKey key{};
            short indicators[2] = {};
            XSQLVAR &balanceVar = in->sqlvar[0];
            balanceVar.sqltype = SQL_DOUBLE | 1;
            balanceVar.sqlscale = 0;
            balanceVar.sqllen = sizeof balance;
            balanceVar.sqldata = reinterpret_cast<char *>(&balance);
            balanceVar.sqlind = &indicators[0];
            XSQLVAR &keyVar = in->sqlvar[1];
            if ((keyVar.sqltype & ~1) != SQL_TEXT || keyVar.sqllen != kDbKeySize)
                throw PlatformError(QStringLiteral("Unexpected record key parameter"));
            keyVar.sqltype |= 1;
            keyVar.sqldata = key.data();
            keyVar.sqlind = &indicators[1];
            for (const Ledger::BalanceChange &change : changes) {
                balance = change.balance;
                key = keys[change.line];
                update.execute(in.get());
            }
        }
        transaction.commit();
        result.written = int(changes.size());
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw BalanceWriteError(messageOf(e));
    }
    return result;
}
