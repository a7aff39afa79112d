#include "BalanceWriter.h"

#include "FirebirdClient.h"

#include <new>
#include <utility>

namespace {

using namespace FirebirdClient;

std::function<void(WriteStage)> &observer()
{
    static std::function<void(WriteStage)> instance;
    return instance;
}

void reach(WriteStage stage)
{
    if (observer())
        observer()(stage);
}

// Balances written between two answers of the rewrite, so that a long run
// can be watched as it goes.
constexpr int kProgressStep = 1000;

// The whole rewrite inside the engine. The inner selects read the range in
// storage order and round each amount to a count of ten-thousandths with
// halves away from zero, exactly as Currency rounds (trunc and compare, so
// no addition can move a value across the half); the window sum runs the
// balance in IDAY, JPNO order, lines of one date and key by record number;
// the outer order walks the lines back in storage order, so that the
// updates go through the data pages one after the other rather than
// jumping between them in date order. Only lines whose stored balance
// differs are written; the balance stored is the count divided by 10,000.
//
// A record's key holds the relation in its first four bytes and the record
// number, least significant byte first, in the last four: reversed, they
// sort as the number does.
const char kRewriteBlock[] =
    "execute block (OPENING bigint = ?, DFROM varchar(40) = ?, DTO varchar(40) = ?, STEP integer = ?)\n"
    "returns (LINES integer, WRITTEN integer, DONE smallint)\n"
    "as\n"
    "declare K char(8) character set octets;\n"
    "declare S double precision;\n"
    "declare B double precision;\n"
    "begin\n"
    "  LINES = 0;\n"
    "  WRITTEN = 0;\n"
    "  DONE = 0;\n"
    "  for select K, S, (:OPENING + sum(D) over (order by IDAY, JPNO, N)) / 10000e0\n"
    "      from (select K, N, IDAY, JPNO, S,\n"
    "              cast(trunc(I) as bigint)\n"
    "                + case when I - trunc(I) >= 0.5e0 then 1 when trunc(I) - I >= 0.5e0 then -1 else 0 end\n"
    "              - cast(trunc(O) as bigint)\n"
    "                - case when O - trunc(O) >= 0.5e0 then 1 when trunc(O) - O >= 0.5e0 then -1 else 0 end as D\n"
    "            from (select RDB$DB_KEY as K, reverse(substring(RDB$DB_KEY from 5 for 4)) as N,\n"
    "                    IDAY, JPNO, SMMONY as S,\n"
    "                    coalesce(INMONY, 0) * 10000e0 as I, coalesce(OTMONY, 0) * 10000e0 as O\n"
    "                  from ACNTBOOK where IDAY between :DFROM and :DTO\n"
    "                  plan (ACNTBOOK natural)) R) V\n"
    "      order by N\n"
    "      into :K, :S, :B do\n"
    "  begin\n"
    "    LINES = LINES + 1;\n"
    "    if (S is distinct from B) then\n"
    "    begin\n"
    "      update ACNTBOOK set SMMONY = :B where RDB$DB_KEY = :K;\n"
    "      WRITTEN = WRITTEN + 1;\n"
    "      if (mod(WRITTEN, STEP) = 0) then suspend;\n"
    "    end\n"
    "  end\n"
    "  DONE = 1;\n"
    "  suspend;\n"
    "end";

// Income less expense of the lines dated before from, as the balance the
// range starts with; no line counts as 0.
Currency openingBalance(Transaction &transaction, const QString &from)
{
    Sqlda out = makeSqlda(1);
    Statement sum(transaction, QStringLiteral("select Sum(INMONY-OTMONY) from ACNTBOOK\nwhere IDAY < ?"), out.get());
    double value = 0;
    short indicator = 0;
    XSQLVAR &var = out->sqlvar[0];
    var.sqltype = SQL_DOUBLE | 1;
    var.sqlscale = 0;
    var.sqllen = sizeof value;
    var.sqldata = reinterpret_cast<char *>(&value);
    var.sqlind = &indicator;
    sum.execute({from});
    if (!sum.fetch(out.get()) || indicator < 0)
        return 0;
    return ToCurrency(value);
}

BalancedWrite rewrite(Transaction &transaction, Currency opening, const QString &from, const QString &to)
{
    Sqlda out = makeSqlda(3);
    Statement block(transaction, QString::fromLatin1(kRewriteBlock), out.get());
    ISC_LONG counts[3] = {};
    short indicators[3] = {};
    for (int i = 0; i < 3; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        var.sqltype = SQL_LONG | 1;
        var.sqlscale = 0;
        var.sqllen = sizeof(ISC_LONG);
        var.sqldata = reinterpret_cast<char *>(&counts[i]);
        var.sqlind = &indicators[i];
    }
    block.execute({QVariant::fromValue(qint64(opening)), from, to, kProgressStep});
    // Answers before the last one tell how far the run has got.
    BalancedWrite result;
    while (block.fetch(out.get())) {
        if (!counts[2]) {
            reach(WriteStage::Rewriting);
            continue;
        }
        result.lines = int(counts[0]);
        result.written = int(counts[1]);
    }
    return result;
}

// The rewrite leaves the former version of every line it wrote behind, to
// be dropped by the first read that meets it after the commit. One read in
// storage order drops them page by page now, instead of the next list load
// dropping them in date order, which dirties each page again and again.
// The write is kept whatever happens here.
void dropFormerVersions(isc_db_handle db, const QString &from, const QString &to) noexcept
{
    try {
        Transaction transaction(db, Transaction::Mode::Read);
        Sqlda out = makeSqlda(1);
        Statement read(transaction,
                       QStringLiteral("select count(*) from ACNTBOOK where IDAY between ? and ?\n"
                                      "plan (ACNTBOOK natural)"),
                       out.get());
        qint64 count = 0;
        short indicator = 0;
        XSQLVAR &var = out->sqlvar[0];
        var.sqltype = SQL_INT64 | 1;
        var.sqlscale = 0;
        var.sqllen = sizeof count;
        var.sqldata = reinterpret_cast<char *>(&count);
        var.sqlind = &indicator;
        read.execute({from, to});
        read.fetch(out.get());
        transaction.commit();
    } catch (...) {
    }
}

} // namespace

void setWriteObserver(std::function<void(WriteStage)> observer)
{
    ::observer() = std::move(observer);
}

BalancedWrite writeBalanced(isc_db_handle db, const BoundSql *change, const QString &from, const QString &to)
{
    Transaction transaction(db, Transaction::Mode::Write);
    // From here on the write is under way: any failure undoes all of it.
    BalancedWrite result;
    try {
        int rowsChanged = 0;
        if (change) {
            Statement statement(transaction, change->text);
            statement.execute(change->values);
            rowsChanged = statement.rowsChanged();
        }
        reach(WriteStage::Changed);
        // Read after the change, which may move the balance before the range.
        const Currency opening = openingBalance(transaction, from);
        result = rewrite(transaction, opening, from, to);
        result.rowsChanged = rowsChanged;
        reach(WriteStage::Rewritten);
        transaction.commit();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw BalanceWriteError(messageOf(e));
    }
    reach(WriteStage::Committed);
    dropFormerVersions(db, from, to);
    return result;
}
