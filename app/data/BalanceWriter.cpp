#include "BalanceWriter.h"

#include "FirebirdClient.h"
#include "LedgerLogic.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <utility>
#include <vector>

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

// The lines of the range in the order the balance runs: their record keys,
// amounts and stored balances. Lines of one date and key come in the
// order of their records, as the index keeps them.
struct RangeLines {
    std::vector<std::array<char, 8>> keys;
    std::vector<Ledger::Amounts> amounts;
    std::vector<std::optional<double>> stored;
};

RangeLines readRange(Transaction &transaction, const QString &from, const QString &to)
{
    Sqlda out = makeSqlda(4);
    Statement lines(transaction,
                    QStringLiteral("select RDB$DB_KEY, INMONY, OTMONY, SMMONY from ACNTBOOK\n"
                                   "where IDAY between ? and ? order by IDAY, JPNO"),
                    out.get());
    std::array<char, 8> key{};
    double values[3] = {};
    short indicators[4] = {};
    if ((out->sqlvar[0].sqltype & ~1) != SQL_TEXT || out->sqlvar[0].sqllen != short(key.size()))
        throw PlatformError(QStringLiteral("Unexpected record key"));
    out->sqlvar[0].sqltype |= 1;
    out->sqlvar[0].sqldata = key.data();
    out->sqlvar[0].sqlind = &indicators[0];
    for (int i = 1; i < 4; ++i)
        pointAt(out->sqlvar[i], &values[i - 1], &indicators[i]);
    lines.execute({from, to});
    RangeLines range;
    while (lines.fetch(out.get())) {
        range.keys.push_back(key);
        // An amount that is NULL counts as 0.
        range.amounts.push_back({indicators[1] < 0 ? 0 : values[0], indicators[2] < 0 ? 0 : values[1]});
        range.stored.push_back(indicators[3] < 0 ? std::nullopt : std::optional<double>(values[2]));
    }
    return range;
}

// A record key holds the relation's number in its first two bytes, the
// highest byte of the record number in the third and its four lower bytes,
// least significant first, in the last four. Only the order of the writes
// depends on it.
quint64 recordNumber(const std::array<char, 8> &key)
{
    quint64 number = quint8(key[2]);
    for (size_t i = 8; i-- > 4;)
        number = (number << 8) | quint8(key[i]);
    return number;
}

// Balances written by one call; one statement may name a table in at most
// 255 places.
constexpr int kBatch = 128;

// One statement that writes kBatch balances by record key; a NULL key
// writes nothing.
QString batchUpdate()
{
    QString params;
    QString body;
    for (int i = 0; i < kBatch; ++i) {
        if (i)
            params += QStringLiteral(", ");
        params += QStringLiteral("K%1 char(8) character set octets = ?, B%1 double precision = ?").arg(i);
        body += QStringLiteral("  update ACNTBOOK set SMMONY = :B%1 where RDB$DB_KEY = :K%1;\n").arg(i);
    }
    return QStringLiteral("execute block (%1)\nas\nbegin\n%2end").arg(params, body);
}

// Writes the balances that differ from the stored ones, in the order the
// records lie in the table: the data pages change one after the other,
// each in one stretch, instead of in date order, which dirties every page
// again and again.
int writeChanged(Transaction &transaction, const RangeLines &range, const std::vector<double> &balances)
{
    std::vector<size_t> changed;
    for (size_t i = 0; i < balances.size(); ++i) {
        if (!range.stored[i] || *range.stored[i] != balances[i])
            changed.push_back(i);
    }
    if (changed.empty())
        return 0;
    std::sort(changed.begin(), changed.end(), [&range](size_t a, size_t b) {
        return recordNumber(range.keys[a]) < recordNumber(range.keys[b]);
    });

    Statement update(transaction, batchUpdate());
    Sqlda in = makeSqlda(2 * kBatch);
    update.describeInput(in.get());
    std::array<std::array<char, 8>, kBatch> keys{};
    std::array<double, kBatch> values{};
    std::array<short, 2 * kBatch> indicators{};
    for (size_t i = 0; i < size_t(kBatch); ++i) {
        XSQLVAR &key = in->sqlvar[2 * i];
        key.sqltype = SQL_TEXT | 1;
        key.sqllen = short(keys[i].size());
        key.sqldata = keys[i].data();
        key.sqlind = &indicators[2 * i];
        pointAt(in->sqlvar[2 * i + 1], &values[i], &indicators[2 * i + 1]);
    }
    for (size_t at = 0; at < changed.size(); at += kBatch) {
        for (size_t i = 0; i < size_t(kBatch); ++i) {
            const bool used = at + i < changed.size();
            indicators[2 * i] = used ? 0 : -1;
            if (used) {
                keys[i] = range.keys[changed[at + i]];
                values[i] = balances[changed[at + i]];
            }
        }
        update.executeBound(in.get());
        reach(WriteStage::Rewriting);
    }
    return int(changed.size());
}

// Income less expense of the lines dated before from, as the balance the
// range starts with; no line counts as 0.
Currency openingBalance(Transaction &transaction, const QString &from)
{
    Sqlda out = makeSqlda(1);
    Statement sum(transaction, QStringLiteral("select Sum(INMONY-OTMONY) from ACNTBOOK\nwhere IDAY < ?"), out.get());
    double value = 0;
    short indicator = 0;
    pointAt(out->sqlvar[0], &value, &indicator);
    sum.execute({from});
    if (!sum.fetch(out.get()) || indicator < 0)
        return 0;
    return ToCurrency(value);
}

BalancedWrite rewrite(Transaction &transaction, Currency opening, const QString &from, const QString &to)
{
    const RangeLines range = readRange(transaction, from, to);
    BalancedWrite result;
    result.lines = int(range.amounts.size());
    result.written = writeChanged(transaction, range, Ledger::runningBalances(opening, range.amounts));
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
        pointAt(out->sqlvar[0], &count, &indicator);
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
