#include "BalanceWriter.h"

#include "FirebirdClient.h"

#include <memory>

namespace {

using namespace FirebirdClient;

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

// The whole run inside the engine: one pass over the range in the order the
// balance runs, writing through the cursor only the lines whose stored
// balance differs. The sums are 64-bit counts of ten-thousandths, each
// amount rounded to the nearest one with halves away from zero, exactly as
// ToCurrency rounds (trunc and compare, so no addition can move a value
// across the half); the balance stored is the count divided by 10,000.
const char kRewriteBlock[] =
    "execute block (OPENING bigint = ?, DFROM varchar(40) = ?, DTO varchar(40) = ?)\n"
    "returns (LINES integer, WRITTEN integer)\n"
    "as\n"
    "declare CIN bigint = 0;\n"
    "declare COUT bigint = 0;\n"
    "declare I double precision;\n"
    "declare O double precision;\n"
    "declare S double precision;\n"
    "declare V double precision;\n"
    "declare T double precision;\n"
    "declare B double precision;\n"
    "begin\n"
    "  LINES = 0;\n"
    "  WRITTEN = 0;\n"
    "  for select INMONY, OTMONY, SMMONY from ACNTBOOK\n"
    "      where IDAY between :DFROM and :DTO order by IDAY, JPNO\n"
    "      into :I, :O, :S as cursor C do\n"
    "  begin\n"
    "    V = coalesce(I, 0) * 10000e0;\n"
    "    T = trunc(V);\n"
    "    if (V - T >= 0.5e0) then T = T + 1; else if (T - V >= 0.5e0) then T = T - 1;\n"
    "    CIN = CIN + cast(T as bigint);\n"
    "    V = coalesce(O, 0) * 10000e0;\n"
    "    T = trunc(V);\n"
    "    if (V - T >= 0.5e0) then T = T + 1; else if (T - V >= 0.5e0) then T = T - 1;\n"
    "    COUT = COUT + cast(T as bigint);\n"
    "    B = (OPENING + CIN - COUT) / 10000e0;\n"
    "    LINES = LINES + 1;\n"
    "    if (S is distinct from B) then\n"
    "    begin\n"
    "      update ACNTBOOK set SMMONY = :B where current of C;\n"
    "      WRITTEN = WRITTEN + 1;\n"
    "    end\n"
    "  end\n"
    "  suspend;\n"
    "end";

} // namespace

BalanceRewrite rewriteBalances(isc_db_handle db, Currency opening, const QString &from, const QString &to)
{
    Transaction transaction(db);
    Sqlda out = makeSqlda(2);
    Statement block(transaction, kRewriteBlock, out.get());
    ISC_LONG counts[2] = {};
    short outIndicators[2] = {};
    for (int i = 0; i < 2; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        var.sqltype = SQL_LONG | 1;
        var.sqlscale = 0;
        var.sqllen = sizeof(ISC_LONG);
        var.sqldata = reinterpret_cast<char *>(&counts[i]);
        var.sqlind = &outIndicators[i];
    }

    Sqlda in = block.describeInput(3);
    InputBuffer input(3);
    input.bind(in->sqlvar[0], QVariant::fromValue(qint64(opening)));
    input.bind(in->sqlvar[1], from);
    input.bind(in->sqlvar[2], to);

    // From here on the balances are being written: any failure undoes the run.
    BalanceRewrite result;
    try {
        block.execute(in.get());
        if (block.fetch(out.get())) {
            result.lines = int(counts[0]);
            result.written = int(counts[1]);
        }
        transaction.commit();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw BalanceWriteError(messageOf(e));
    }
    return result;
}
