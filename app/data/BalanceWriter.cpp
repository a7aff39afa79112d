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
using RecordKey = std::array<char, 8>;

struct RangeLines {
    std::vector<RecordKey> keys;
    std::vector<Ledger::Amounts> amounts;
    std::vector<std::optional<double>> stored;
};

using FirebirdClient::pointAt;

// Points a variable, in or out, at a record key.
void pointAt(XSQLVAR &var, RecordKey *key, short *indicator)
{
    var.sqltype = SQL_TEXT | 1;
    var.sqllen = short(key->size());
    var.sqldata = key->data();
    var.sqlind = indicator;
}

// Lines handed over by one row of the range read. The client library
// passes one row per call, and over 100,000 lines those calls cost more
// than the engine's own reading does.
constexpr int kLinesPerRow = 16;

// Reads the range in the balance's order and hands over kLinesPerRow lines
// per row, N of them filled; each line as its key Kn, amounts In and On and
// stored balance Sn.
QString rangeRead()
{
    QString returns = QStringLiteral("N integer");
    QString fetches;
    for (int i = 0; i < kLinesPerRow; ++i) {
        returns += QStringLiteral(",\n  K%1 char(8) character set octets, I%1 double precision,"
                                  " O%1 double precision, S%1 double precision")
                       .arg(i);
        fetches += QStringLiteral("    fetch lines into :K%1, :I%1, :O%1, :S%1;\n"
                                  "    if (row_count = 0) then begin if (N > 0) then suspend; leave; end\n"
                                  "    N = %2;\n")
                       .arg(i)
                       .arg(i + 1);
    }
    return QStringLiteral("execute block (F type of column ACNTBOOK.IDAY = ?, T type of column ACNTBOOK.IDAY = ?)\n"
                          "returns (%1)\n"
                          "as\n"
                          "declare lines cursor for (select RDB$DB_KEY as RECORD_KEY, INMONY, OTMONY, SMMONY\n"
                          "  from ACNTBOOK where IDAY between :F and :T order by IDAY, JPNO);\n"
                          "begin\n"
                          "  open lines;\n"
                          "  while (1 = 1) do\n"
                          "  begin\n"
                          "    N = 0;\n"
                          "%2"
                          "    suspend;\n"
                          "  end\n"
                          "  close lines;\n"
                          "end")
        .arg(returns, fetches);
}

RangeLines readRange(Transaction &transaction, const QString &from, const QString &to)
{
    constexpr int kVariables = 1 + 4 * kLinesPerRow;
    Sqlda out = makeSqlda(kVariables);
    Statement lines(transaction, rangeRead(), out.get());
    qint64 filled = 0;
    std::array<RecordKey, kLinesPerRow> keys{};
    std::array<std::array<double, 3>, kLinesPerRow> values{};
    std::array<short, kVariables> indicators{};
    for (int i = 0; i < kLinesPerRow; ++i) {
        XSQLVAR &key = out->sqlvar[1 + 4 * i];
        if ((key.sqltype & ~1) != SQL_TEXT || key.sqllen != short(RecordKey().size()))
            throw PlatformError(QStringLiteral("Unexpected record key"));
        pointAt(key, &keys[i], &indicators[1 + 4 * i]);
        for (int v = 0; v < 3; ++v)
            pointAt(out->sqlvar[2 + 4 * i + v], &values[i][v], &indicators[2 + 4 * i + v]);
    }
    pointAt(out->sqlvar[0], &filled, &indicators[0]);
    lines.execute({from, to});
    RangeLines range;
    while (lines.fetch(out.get())) {
        for (int i = 0; i < filled; ++i) {
            const short *null = &indicators[2 + 4 * i];
            range.keys.push_back(keys[i]);
            // An amount that is NULL counts as 0.
            range.amounts.push_back({null[0] < 0 ? 0 : values[i][0], null[1] < 0 ? 0 : values[i][1]});
            range.stored.push_back(null[2] < 0 ? std::nullopt : std::optional<double>(values[i][2]));
        }
    }
    return range;
}

// A record key holds the relation's number in its first two bytes, the
// highest byte of the record number in the third and its four lower bytes,
// least significant first, in the last four. Only the order of the writes
// depends on it.
quint64 recordNumber(const RecordKey &key)
{
    quint64 number = quint8(key[2]);
    for (size_t i = 8; i-- > 4;)
        number = (number << 8) | quint8(key[i]);
    return number;
}

// Balances written by one call. Each call costs the engine in proportion
// to the size of its statement as well as to the lines it writes: 32 a call
// writes 100,000 balances faster than 128 (one statement may name a table
// in at most 255 places).
constexpr int kBatch = 32;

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
void writeChanged(Transaction &transaction, const RangeLines &range, const std::vector<double> &balances)
{
    std::vector<size_t> changed;
    for (size_t i = 0; i < balances.size(); ++i) {
        if (!range.stored[i] || *range.stored[i] != balances[i])
            changed.push_back(i);
    }
    if (changed.empty())
        return;
    std::sort(changed.begin(), changed.end(), [&range](size_t a, size_t b) {
        return recordNumber(range.keys[a]) < recordNumber(range.keys[b]);
    });

    Statement update(transaction, batchUpdate());
    Sqlda in = makeSqlda(2 * kBatch);
    update.describeInput(in.get());
    std::array<RecordKey, kBatch> keys{};
    std::array<double, kBatch> values{};
    std::array<short, 2 * kBatch> indicators{};
    for (size_t i = 0; i < size_t(kBatch); ++i) {
        pointAt(in->sqlvar[2 * i], &keys[i], &indicators[2 * i]);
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

void rewrite(Transaction &transaction, Currency opening, const QString &from, const QString &to)
{
    const RangeLines range = readRange(transaction, from, to);
    writeChanged(transaction, range, Ledger::runningBalances(opening, range.amounts));
}

} // namespace

void setWriteObserver(std::function<void(WriteStage)> observer)
{
    ::observer() = std::move(observer);
}

int writeBalanced(isc_db_handle db, const BoundSql *change, const QString &from, const QString &to)
{
    Transaction transaction(db, Transaction::Mode::Write);
    // From here on the write is under way: any failure undoes all of it.
    int rowsChanged = 0;
    try {
        if (change) {
            Statement statement(transaction, change->text);
            statement.execute(change->values);
            rowsChanged = statement.rowsChanged();
        }
        reach(WriteStage::Changed);
        // Read after the change, which may move the balance before the range.
        const Currency opening = openingBalance(transaction, from);
        rewrite(transaction, opening, from, to);
        reach(WriteStage::Rewritten);
        transaction.commit();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw BalanceWriteError(messageOf(e));
    }
    reach(WriteStage::Committed);
    // The former version of every line rewritten stays behind until a read
    // meets it: the reload that follows every write reads the whole ledger
    // for its balance, in storage order, and drops them on the way.
    return rowsChanged;
}
