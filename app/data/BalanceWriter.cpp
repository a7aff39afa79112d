#include "BalanceWriter.h"

#include "FirebirdClient.h"
#include "LedgerLogic.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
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

// The values of one line in a row of the range read, in this order: the
// record key, income, expense and stored balance, and for the list the
// account code.
constexpr int kBalanceValues = 4;
constexpr int kListValues = 5;
const char *const kValueNames[kListValues] = {"K", "I", "O", "S", "G"};
const char *const kValueTypes[kListValues] = {"char(8) character set octets", "double precision", "double precision",
                                              "double precision", "integer"};
const char *const kValueColumns[kListValues] = {"RDB$DB_KEY as RECORD_KEY", "INMONY", "OTMONY", "SMMONY", "GCD2"};

// A span of the range read with one cursor, its lines of one kind.
struct ReadPart {
    Ledger::DateSpan span;
    RangeLines::Kind kind;
};

// The spans the range is read in, in the balance's order: for the list
// the parts before, within and after the range the caller holds.
std::vector<ReadPart> readParts(const BalancedWrite &write)
{
    const Ledger::DateRange range{write.from, write.to};
    if (!write.lines || (write.heldFrom.isEmpty() && write.heldTo.isEmpty()))
        return {{{{range.from, true}, {range.to, true}}, RangeLines::Outside}};
    const Ledger::RangeParts split = Ledger::splitRange(range, {write.heldFrom, write.heldTo});
    std::vector<ReadPart> parts;
    if (split.before)
        parts.push_back({*split.before, RangeLines::Outside});
    if (split.within)
        parts.push_back({*split.within, RangeLines::Held});
    if (split.after)
        parts.push_back({*split.after, RangeLines::Outside});
    return parts;
}

// Reads the parts in the balance's order and hands over kLinesPerRow lines
// per row of one part, N of them filled, the part's kind in P.
QString rangeRead(const std::vector<ReadPart> &parts, bool forList)
{
    const int values = forList ? kListValues : kBalanceValues;
    QString returns = QStringLiteral("N integer, P smallint");
    for (int i = 0; i < kLinesPerRow; ++i) {
        for (int v = 0; v < values; ++v)
            returns += QStringLiteral(",\n  %1%2 %3").arg(QLatin1String(kValueNames[v])).arg(i).arg(QLatin1String(kValueTypes[v]));
    }
    QString inputs;
    QString cursors;
    QString body;
    QString columns;
    for (int v = 0; v < values; ++v)
        columns += QStringLiteral("%1%2").arg(v ? QStringLiteral(", ") : QString(), QLatin1String(kValueColumns[v]));
    for (size_t p = 0; p < parts.size(); ++p) {
        const Ledger::DateSpan &span = parts[p].span;
        inputs += QStringLiteral("%1L%2 type of column ACNTBOOK.IDAY = ?, H%2 type of column ACNTBOOK.IDAY = ?")
                      .arg(p ? QStringLiteral(", ") : QString())
                      .arg(p);
        cursors += QStringLiteral("declare lines%1 cursor for (select %2\n"
                                  "  from ACNTBOOK where IDAY %3 :L%1 and IDAY %4 :H%1 order by IDAY, JPNO);\n")
                       .arg(p)
                       .arg(columns, span.low.included ? QStringLiteral(">=") : QStringLiteral(">"),
                            span.high.included ? QStringLiteral("<=") : QStringLiteral("<"));
        QString fetches;
        for (int i = 0; i < kLinesPerRow; ++i) {
            QString into;
            for (int v = 0; v < values; ++v)
                into += QStringLiteral("%1:%2%3").arg(v ? QStringLiteral(", ") : QString(), QLatin1String(kValueNames[v])).arg(i);
            // N is set only where the part ends, not for every line.
            fetches += QStringLiteral("    fetch lines%1 into %2;\n"
                                      "    if (row_count = 0) then begin N = %3; if (N > 0) then suspend; leave; end\n")
                           .arg(p)
                           .arg(into)
                           .arg(i);
        }
        fetches += QStringLiteral("    N = %1;\n").arg(kLinesPerRow);
        body += QStringLiteral("  P = %1;\n"
                               "  open lines%2;\n"
                               "  while (1 = 1) do\n"
                               "  begin\n"
                               "%3"
                               "    suspend;\n"
                               "  end\n"
                               "  close lines%2;\n")
                    .arg(int(parts[p].kind))
                    .arg(p)
                    .arg(fetches);
    }
    return QStringLiteral("execute block (%1)\nreturns (%2)\nas\n%3begin\n%4end").arg(inputs, returns, cursors, body);
}

std::string_view varyingAt(const XSQLVAR &var)
{
    unsigned short length = 0;
    std::memcpy(&length, var.sqldata, sizeof length);
    return std::string_view(var.sqldata + sizeof length, length);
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

quint16 textLength(std::string_view text)
{
    if (text.size() > std::numeric_limits<quint16>::max())
        throw PlatformError(QStringLiteral("Unexpected text length"));
    return quint16(text.size());
}

} // namespace

// Reads the lines of a range into RangeLines.
class RangeReader
{
public:
    static void read(Transaction &transaction, const BalancedWrite &write, RangeLines &range);
    // The texts of the changed lines of the range, by their record keys.
    static void readChanged(Transaction &transaction, const QString &changedKey, RangeLines &range);
    // The balances to be stored, in the lines' order.
    static void settle(RangeLines &range, const std::vector<double> &balances)
    {
        for (size_t i = 0; i < range.m_lines.size(); ++i) {
            range.m_lines[i].balance = balances[i];
            range.m_lines[i].nulls &= quint8(~RangeLines::BalanceNull);
        }
    }
};

namespace {

// Gives the text variables of an area room of their own in buffer, NULL
// flags in indicators; the others are left as they are.
void pointTexts(XSQLDA *out, std::vector<char> &buffer, std::vector<short> &indicators)
{
    std::vector<size_t> offsets(static_cast<size_t>(out->sqld));
    size_t size = 0;
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR &var = out->sqlvar[i];
        const short type = var.sqltype & ~1;
        if (type != SQL_TEXT && type != SQL_VARYING)
            continue;
        size = (size + 7) & ~size_t(7);
        offsets[size_t(i)] = size;
        size += size_t(var.sqllen) + 2;
    }
    buffer.assign(size, '\0');
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        const short type = var.sqltype & ~1;
        if (type != SQL_TEXT && type != SQL_VARYING)
            continue;
        var.sqltype |= 1;
        var.sqldata = buffer.data() + offsets[size_t(i)];
        var.sqlind = &indicators[size_t(i)];
    }
}

} // namespace

LineTexts::Entry LineTexts::add(const XSQLVAR *texts)
{
    Entry entry;
    entry.start = quint32(m_bytes.size());
    for (int i = 0; i < 4; ++i) {
        const std::string_view text = *texts[i].sqlind < 0 ? std::string_view() : varyingAt(texts[i]);
        entry.lengths[size_t(i)] = textLength(text);
        m_bytes.append(text);
    }
    entry.descriptionNull = *texts[2].sqlind < 0;
    entry.remarkNull = *texts[3].sqlind < 0;
    if (m_bytes.size() > std::numeric_limits<quint32>::max())
        throw PlatformError(QStringLiteral("Too much text in one range"));
    return entry;
}

std::string_view LineTexts::part(const Entry &entry, int which) const
{
    size_t start = entry.start;
    for (int i = 0; i < which; ++i)
        start += entry.lengths[size_t(i)];
    return std::string_view(m_bytes).substr(start, entry.lengths[size_t(which)]);
}

void RangeReader::read(Transaction &transaction, const BalancedWrite &write, RangeLines &range)
{
    const bool forList = write.lines != nullptr;
    const std::vector<ReadPart> parts = readParts(write);
    if (parts.empty())
        return;
    const int values = forList ? kListValues : kBalanceValues;
    constexpr int kHeader = 2;
    const int variables = kHeader + values * kLinesPerRow;
    Sqlda out = makeSqlda(variables);
    Statement lines(transaction, rangeRead(parts, forList), out.get());
    if (out->sqld != variables)
        throw PlatformError(QStringLiteral("Unexpected range read"));
    std::vector<short> indicators(static_cast<size_t>(variables));
    // Numbers are taken as this program's types, the record keys and texts
    // as bytes.
    std::vector<qint64> integers(static_cast<size_t>(variables));
    std::vector<double> doubles(static_cast<size_t>(variables));
    std::vector<char> texts;
    pointTexts(out.get(), texts, indicators);
    qint64 filled = 0;
    qint64 part = 0;
    pointAt(out->sqlvar[0], &filled, &indicators[0]);
    pointAt(out->sqlvar[1], &part, &indicators[1]);
    for (int i = kHeader; i < variables; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        const int value = (i - kHeader) % values;
        short *indicator = &indicators[size_t(i)];
        if (value == 0 && ((var.sqltype & ~1) != SQL_TEXT || var.sqllen != short(RecordKey().size())))
            throw PlatformError(QStringLiteral("Unexpected record key"));
        if (value >= 1 && value <= 3)
            pointAt(var, &doubles[size_t(i)], indicator);
        else if (value == 4)
            pointAt(var, &integers[size_t(i)], indicator);
    }
    QVariantList bounds;
    for (const ReadPart &p : parts)
        bounds << p.span.low.date << p.span.high.date;
    lines.execute(bounds);
    while (lines.fetch(out.get())) {
        for (int i = 0; i < filled; ++i) {
            const int first = kHeader + values * i;
            const auto isNull = [&](int value) { return indicators[size_t(first + value)] < 0; };
            RangeLines::Line line;
            std::memcpy(line.record.data(), out->sqlvar[first].sqldata, line.record.size());
            // An amount that is NULL counts as 0.
            line.nulls = quint8((isNull(1) ? RangeLines::IncomeNull : 0) | (isNull(2) ? RangeLines::ExpenseNull : 0)
                                | (isNull(3) ? RangeLines::BalanceNull : 0));
            line.income = isNull(1) ? 0 : doubles[size_t(first + 1)];
            line.expense = isNull(2) ? 0 : doubles[size_t(first + 2)];
            line.balance = isNull(3) ? 0 : doubles[size_t(first + 3)];
            line.kind = RangeLines::Kind(part);
            if (forList) {
                if (isNull(4))
                    line.nulls |= RangeLines::CodeNull;
                else
                    line.code = qint32(integers[size_t(first + 4)]);
            }
            range.m_lines.push_back(line);
        }
    }
}

namespace {

// Runs a select that answers RDB$DB_KEY, IDAY, JPNO, JKYU and ETC, and
// hands each line's record key and its four text variables to take.
template <typename Take>
void readLineTexts(Transaction &transaction, const QString &sql, const QVariantList &values, Take take)
{
    Sqlda out = makeSqlda(5);
    Statement lines(transaction, sql, out.get());
    if (out->sqld != 5 || (out->sqlvar[0].sqltype & ~1) != SQL_TEXT || out->sqlvar[0].sqllen != short(RecordKey().size()))
        throw PlatformError(QStringLiteral("Unexpected line texts"));
    std::vector<short> indicators(5);
    std::vector<char> buffer;
    pointTexts(out.get(), buffer, indicators);
    lines.execute(values);
    while (lines.fetch(out.get())) {
        RecordKey key;
        std::memcpy(key.data(), out->sqlvar[0].sqldata, key.size());
        take(key, &out->sqlvar[1]);
    }
}

} // namespace

void RangeReader::readChanged(Transaction &transaction, const QString &changedKey, RangeLines &range)
{
    readLineTexts(transaction, QStringLiteral("select RDB$DB_KEY, IDAY, JPNO, JKYU, ETC from ACNTBOOK where JPNO = ?"),
                  {changedKey}, [&range](const RecordKey &key, const XSQLVAR *texts) {
                      const auto at = std::find_if(range.m_lines.begin(), range.m_lines.end(),
                                                   [&key](const RangeLines::Line &line) { return line.record == key; });
                      if (at == range.m_lines.end())
                          return; // dated outside the range
                      at->texts = range.m_texts.add(texts);
                      at->kind = RangeLines::Changed;
                  });
}

void TextsByRecord::read(isc_db_handle db, const QString &sql, const QVariantList &values)
{
    Transaction transaction(db, Transaction::Mode::Read);
    readLineTexts(transaction, sql, values, [this](const RecordKey &key, const XSQLVAR *texts) {
        m_byRecord.emplace_back(recordNumber(key), m_texts.add(texts));
    });
    transaction.commit();
    // Read in the order the records lie, mostly.
    const auto byNumber = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (!std::is_sorted(m_byRecord.begin(), m_byRecord.end(), byNumber))
        std::sort(m_byRecord.begin(), m_byRecord.end(), byNumber);
}

const LineTexts::Entry *TextsByRecord::find(const RecordKey &key) const
{
    const quint64 number = recordNumber(key);
    const auto at = std::lower_bound(m_byRecord.begin(), m_byRecord.end(), number,
                                     [](const auto &entry, quint64 n) { return entry.first < n; });
    return at != m_byRecord.end() && at->first == number ? &at->second : nullptr;
}

namespace {


// Balances written by one call. Nearly all the cost is the engine's own
// update of each record: 8 to 32 a call cost the same within 1 % (16 the
// least), 128 a call 8 % more, one prepared update per line 12 % more, one
// update of a whole group (key in a list, balance by case) more still.
constexpr int kBatch = 16;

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

// The lines whose stored balance differs from the new one (or is empty),
// in the order the records lie in the table.
std::vector<size_t> changedLines(const std::vector<RangeLines::Line> &lines, const std::vector<double> &balances)
{
    std::vector<std::pair<quint64, size_t>> byRecord;
    for (size_t i = 0; i < balances.size(); ++i) {
        if ((lines[i].nulls & RangeLines::BalanceNull) || lines[i].balance != balances[i])
            byRecord.emplace_back(recordNumber(lines[i].record), i);
    }
    std::sort(byRecord.begin(), byRecord.end());
    std::vector<size_t> changed;
    changed.reserve(byRecord.size());
    for (const auto &[number, i] : byRecord)
        changed.push_back(i);
    return changed;
}

// Writes the balances of the changed lines in the order the records lie in
// the table: the data pages change one after the other, each in one
// stretch, instead of in date order, which dirties every page again and
// again.
void writeChanged(Transaction &transaction, const std::vector<RangeLines::Line> &lines,
                  const std::vector<size_t> &changed)
{
    if (changed.empty())
        return;
    Statement update(transaction, batchUpdate());
    Sqlda in = makeSqlda(2 * kBatch);
    update.describeInput(in.get());
    std::array<RecordKey, kBatch> batchKeys{};
    std::array<double, kBatch> values{};
    std::array<short, 2 * kBatch> indicators{};
    for (size_t i = 0; i < size_t(kBatch); ++i) {
        pointAt(in->sqlvar[2 * i], &batchKeys[i], &indicators[2 * i]);
        pointAt(in->sqlvar[2 * i + 1], &values[i], &indicators[2 * i + 1]);
    }
    for (size_t at = 0; at < changed.size(); at += kBatch) {
        for (size_t i = 0; i < size_t(kBatch); ++i) {
            const bool used = at + i < changed.size();
            indicators[2 * i] = used ? 0 : -1;
            if (used) {
                batchKeys[i] = lines[changed[at + i]].record;
                values[i] = lines[changed[at + i]].balance;
            }
        }
        update.executeBound(in.get());
        reach(WriteStage::Rewriting);
    }
}

// A sum of income less expense, NULL when no line counts.
RangeLines::Net netOf(Transaction &transaction, const QString &sql, const QVariant &value)
{
    Sqlda out = makeSqlda(1);
    Statement sum(transaction, sql, out.get());
    RangeLines::Net net;
    short indicator = 0;
    pointAt(out->sqlvar[0], &net.value, &indicator);
    sum.execute({value});
    net.isNull = !sum.fetch(out.get()) || indicator < 0;
    if (net.isNull)
        net.value = 0;
    return net;
}

// Income less expense of the lines dated before from, as the balance the
// range starts with; no line counts as 0.
Currency openingBalance(Transaction &transaction, const QString &from)
{
    const RangeLines::Net net =
        netOf(transaction, QStringLiteral("select Sum(INMONY-OTMONY) from ACNTBOOK\nwhere IDAY < ?"), from);
    return net.isNull ? 0 : ToCurrency(net.value);
}

RangeLines::Net changedNet(Transaction &transaction, const QString &key)
{
    return netOf(transaction, QStringLiteral("select Sum(INMONY-OTMONY) from ACNTBOOK where JPNO = ?"), key);
}

int rewrite(Transaction &transaction, Currency opening, const BalancedWrite &write)
{
    RangeLines own;
    RangeLines &range = write.lines ? *write.lines : own;
    RangeReader::read(transaction, write, range);
    if (write.lines && !write.changedKey.isEmpty())
        RangeReader::readChanged(transaction, write.changedKey, range);
    std::vector<Ledger::Amounts> amounts;
    amounts.reserve(range.lines().size());
    for (const RangeLines::Line &line : range.lines())
        amounts.push_back({line.income, line.expense});
    const std::vector<double> balances = Ledger::runningBalances(opening, amounts);
    const std::vector<size_t> changed = changedLines(range.lines(), balances);
    RangeReader::settle(range, balances);
    if (write.balancesKnown)
        write.balancesKnown();
    writeChanged(transaction, range.lines(), changed);
    return int(changed.size());
}

} // namespace

void setWriteObserver(std::function<void(WriteStage)> observer)
{
    ::observer() = std::move(observer);
}

Balanced writeBalanced(isc_db_handle db, const BalancedWrite &write)
{
    Transaction transaction(db, Transaction::Mode::Write);
    // From here on the write is under way: any failure undoes all of it.
    Balanced done;
    try {
        const bool keyed = write.lines && !write.changedKey.isEmpty();
        if (keyed)
            write.lines->changedBefore = changedNet(transaction, write.changedKey);
        if (write.change) {
            Statement statement(transaction, write.change->text);
            statement.execute(write.change->values);
            done.rowsChanged = statement.rowsChanged();
        }
        reach(WriteStage::Changed);
        if (keyed)
            write.lines->changedAfter = changedNet(transaction, write.changedKey);
        // Read after the change, which may move the balance before the range.
        const Currency opening = openingBalance(transaction, write.from);
        done.balancesWritten = rewrite(transaction, opening, write);
        reach(WriteStage::Rewritten);
        transaction.commit();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw BalanceWriteError(messageOf(e));
    }
    reach(WriteStage::Committed);
    return done;
}
