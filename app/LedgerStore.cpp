/*
 * Reads and writes the ledger through the data module dMf: the list's columns and loading,
 * aggregate queries for range sums, stored dates and the whole balance, and transactional writes
 * that rewrite running balances. writeLines can run a second job beside the write; the two share a
 * mutex-guarded state, so the side job waits until the write knows its balances and then builds
 * the new list rows with listRows. rangeSumsOf and wholeBalanceAfter work sums out from the
 * write's lines without the engine, only when ExactSum proves the result equals the engine's.
 */
#include "LedgerStore.h"

#include "BalanceWriter.h"
#include "RowModel.h"

#include <QSqlQuery>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace Ledger {

namespace {

// A sum of the scratch query's first row; NULL (no line) counts as 0.
double sumAt(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    // A Sum over no rows comes back as one row holding NULL, which becomes 0 here.
    return value.isNull() ? 0 : value.toDouble();
}

// Adds whole numbers as doubles, which is exact in any order as long as
// the magnitudes stay below 2^53: then a sum equals the engine's own.
class ExactSum
{
public:
    void add(double value)
    {
        // Infinities are tested first because trunc leaves them unchanged; any fraction, such as
        // 0.5, also marks the sum inexact.
        if (!std::isfinite(value) || std::trunc(value) != value)
            m_exact = false;
        // The sum of absolute values bounds every partial sum, so keeping it below 2^53 keeps each
        // step exact.
        m_magnitude += std::fabs(value);
        m_sum += value;
    }
    std::optional<double> value() const
    {
        constexpr double kExactUpTo = 9007199254740992.0; // 2^53
        // Written as a negated comparison so that a NaN magnitude also fails.
        if (!m_exact || !(m_magnitude < kExactUpTo))
            return std::nullopt;
        return m_sum;
    }

private:
    double m_sum = 0;
    double m_magnitude = 0;
    bool m_exact = true;
};

// The list statement's filters, line by line: "수입" and "지출" take the
// lines whose amount is not 0 (a NULL amount is no line of theirs),
// anything else every line of an account other than 999 (NULL neither).
bool passesFilter(int filter, const RangeLines::Line &line)
{
    switch (filter) {
    case FilterIncome:
        return !(line.nulls & RangeLines::IncomeNull) && line.income != 0;
    case FilterExpense:
        return !(line.nulls & RangeLines::ExpenseNull) && line.expense != 0;
    default:
        return !(line.nulls & RangeLines::CodeNull) && line.code != 999;
    }
}

} // namespace

void defineColumns(RowModel &model)
{
    using Format = RowModel::DisplayFormat;
    const int iday = model.addStringColumn(QStringLiteral("IDAY"), 10);
    const int jkyu = model.addStringColumn(QStringLiteral("JKYU"), 45);
    const int inmony = model.addDoubleColumn(QStringLiteral("INMONY"), Format::Amount);
    const int otmony = model.addDoubleColumn(QStringLiteral("OTMONY"), Format::Amount);
    const int smmony = model.addDoubleColumn(QStringLiteral("SMMONY"), Format::Amount);
    const int gname = model.addStringColumn(QStringLiteral("GNAME"), 20);
    const int etc = model.addStringColumn(QStringLiteral("ETC"), 15);
    model.addStringColumn(QStringLiteral("JPNO"), 13);
    model.addIntegerColumn(QStringLiteral("GCD2"));
    // The mark is worked out from the row's income and expense each time it is read; the lambda
    // captures the indices returned above, so it holds whatever order the columns are added in.
    const int mark = model.addCalculatedColumn(QStringLiteral("mTg"), 2, [inmony, otmony](const RowModel &m, int row) {
        return QVariant(lineMark(m.number(row, inmony), m.number(row, otmony)));
    });

    model.setColumnTitle(iday, QStringLiteral("날 짜"));
    model.setColumnAlignment(iday, Qt::AlignCenter);
    model.setColumnTitle(gname, QStringLiteral("계정내용"));
    model.setColumnTitle(mark, QStringLiteral("◎"));
    model.setColumnTitle(jkyu, QStringLiteral("적                 요"));
    model.setColumnTitle(inmony, QStringLiteral("수  입"));
    model.setColumnTitle(otmony, QStringLiteral("지  출"));
    model.setColumnTitle(smmony, QStringLiteral("잔  액"));
    model.setColumnTitle(etc, QStringLiteral("비 고"));
}

void loadLines(RowModel &model, const Statement &statement)
{
    dMf->openList(model, statement.sql, SqlValues(statement.bindings));
}

RangeSums rangeSums(const QString &from, const QString &to)
{
    QSqlQuery query = dMf->openQTmp(
        QStringLiteral("select Sum(INMONY),Sum(OTMONY) from ACNTBOOK where IDAY Between ? and ?"),
        SqlValues(QVariantList{from, to}));
    // next() is not checked: an aggregate without GROUP BY yields one row.
    query.next();
    return {sumAt(query, 0), sumAt(query, 1)};
}

StoredDates storedDates()
{
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select Min(iDay), Max(iDay) from AcntBook"));
    query.next();
    // Min and Max over an empty table are NULL, which toString turns into empty texts.
    return {query.value(0).toString(), query.value(1).toString()};
}

double wholeBalance()
{
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select Sum(INMONY-OTMONY) from ACNTBOOK"));
    query.next();
    return sumAt(query, 0);
}

QStringList accountTitles()
{
    RowModel &list = dMf->sQTmp();
    dMf->openList(list, QStringLiteral("select GNAME from ACCOUNT where CD1=1 and Cd2<>0 Order By ODER"));
    QStringList titles;
    // The titles are copied out of the shared list, so later uses of it do not change the result.
    titles.reserve(list.rowCount());
    for (int row = 0; row < list.rowCount(); ++row)
        titles << list.text(row, 0);
    return titles;
}

namespace {

// A rewrite of this many balances leaves enough former versions behind to
// have them collected while the program is idle.
constexpr int kCollectFrom = 1000;

WriteResult collectingAfter(const WriteResult &result, int balancesWritten, const QString &from, const QString &to)
{
    // Collection is asked for only after a successful write of at least kCollectFrom balances; 999
    // balances never start it.
    if (result.ok && balancesWritten >= kCollectFrom)
        dMf->collectInBackground(from, to);
    return result;
}

} // namespace

bool recalculate(const QString &from, const QString &to)
{
    WriteOptions options;
    options.waitCursor = false;
    BalancedWrite write;
    write.from = from;
    write.to = to;
    int written = 0;
    // The body answers 0 rows changed, as a recalculation only rewrites balances; written carries
    // the count out of the lambda.
    const WriteResult result = dMf->writeOnAttachment(WriteKind::Recalculation, [&](isc_db_handle db) {
        written = writeBalanced(db, write).balancesWritten;
        return 0;
    }, options);
    return collectingAfter(result, written, from, to).ok;
}

WriteResult writeLines(WriteKind kind, const QString &sql, const SqlValues &values, const DateRange &range,
                       WriteOptions options, ListUpdate *update)
{
    const BoundSql change = bindValues(sql, values);
    BalancedWrite write;
    write.change = &change;
    write.from = range.from;
    write.to = range.to;
    int written = 0;
    const auto body = [&](isc_db_handle db) {
        const Balanced done = writeBalanced(db, write);
        written = done.balancesWritten;
        return done.rowsChanged;
    };
    // Without update the write runs alone, with no job beside it.
    if (!update)
        return collectingAfter(dMf->writeOnAttachment(kind, body, options), written, range.from, range.to);

    write.changedKey = update->changedKey;
    write.lines = &update->lines;
    write.heldFrom = update->held.range.from;
    write.heldTo = update->held.range.to;
    // Cleared first so that a failed or skipped side job leaves no rows from a former update.
    update->rows.reset();
    const RangeParts parts = splitRange(range, update->held.range);
    std::vector<Statement> reads;
    // Each part of the split that is present gets one texts statement; with neither, reads stays
    // empty and the side job only waits.
    for (const std::optional<DateSpan> &span : {parts.before, parts.after}) {
        if (span)
            reads.push_back(textsStatement(update->held.filter, *span, update->changedKey));
    }
    // The write tells the thread beside it when the balances are known,
    // or that it ended without them.
    std::mutex mutex;
    std::condition_variable told;
    enum class Balances { Pending, Known, Never } balances = Balances::Pending;
    const auto tell = [&](Balances news) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Only the first news counts: the Never told when the write ends is ignored after
            // Known, and a Never before Known keeps the side job from building rows.
            if (balances == Balances::Pending)
                balances = news;
        }
        // Notified after the lock is released, so the waiting side can take the mutex at once.
        told.notify_all();
    };
    write.balancesKnown = [&] { tell(Balances::Known); };
    const auto beside = [&](isc_db_handle db) {
        try {
            for (const Statement &read : reads)
                update->outside.read(db, read.sql, read.bindings);
            std::unique_lock<std::mutex> lock(mutex);
            // The Ended guard in the write tells Never when the body ends, even by an exception,
            // so the wait does not outlast the body.
            told.wait(lock, [&] { return balances != Balances::Pending; });
            if (balances == Balances::Known) {
                // The mutex is released so that it is not held while listRows builds the rows.
                lock.unlock();
                if (std::optional<RowModel::Builder> rows = listRows(*update))
                    update->rows.emplace(std::move(*rows));
            }
        } catch (...) {
            // The list is then loaded as it always was.
            update->rows.reset();
        }
    };
    const WriteResult result = dMf->writeOnAttachment(kind, [&](isc_db_handle db) {
        // Its destructor runs whether the body returns or unwinds; it holds its own copy of tell.
        const struct Ended {
            const std::function<void(Balances)> say;
            ~Ended() { say(Balances::Never); }
        } ended{tell};
        return body(db);
    }, options, beside);
    return collectingAfter(result, written, range.from, range.to);
}

bool isRangeList(const ListShape &shape)
{
    if (shape.filter == FilterBadDates)
        return false;
    try {
        // IsDateRange may raise PlatformError for a text that is no date; that is answered false.
        return IsDateRange(u'.', shape.range.from, shape.range.to);
    } catch (const PlatformError &) {
        return false;
    }
}

QHash<qint32, QByteArray> accountNamesByCode()
{
    QHash<qint32, QByteArray> names;
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select CD2, GNAME from ACCOUNT"));
    while (query.next()) {
        // Codes whose title is NULL are left out, so their lines later get a NULL account; a
        // repeated code keeps the last title read.
        if (!query.value(1).isNull())
            names.insert(query.value(0).toInt(), query.value(1).toString().toUtf8());
    }
    return names;
}

std::optional<RowModel::Builder> listRows(const ListUpdate &update)
{
    const RowModel &model = *update.list;
    const ListShape &shape = update.shape;
    const QHash<qint32, QByteArray> &accountNames = update.accountNames;
    const int day = model.columnIndex(QStringLiteral("IDAY"));
    const int description = model.columnIndex(QStringLiteral("JKYU"));
    const int income = model.columnIndex(QStringLiteral("INMONY"));
    const int expense = model.columnIndex(QStringLiteral("OTMONY"));
    const int balance = model.columnIndex(QStringLiteral("SMMONY"));
    const int account = model.columnIndex(QStringLiteral("GNAME"));
    const int remark = model.columnIndex(QStringLiteral("ETC"));
    const int key = model.columnIndex(QStringLiteral("JPNO"));
    const int code = model.columnIndex(QStringLiteral("GCD2"));
    // A closed list or any missing column means the held rows cannot be reused.
    if (!model.isOpen() || std::min({day, description, income, expense, balance, account, remark, key, code}) < 0)
        return std::nullopt;

    // The rows held, in the balance's order; those of the changed key are
    // gone or read again.
    const QByteArray changedKey = update.changedKey.toUtf8();
    std::vector<int> held;
    held.reserve(size_t(model.rowCount()));
    for (int i = 0; i < model.rowCount(); ++i) {
        // A list loaded descending is walked from its end: with 3 rows, i = 0, 1, 2 gives rows 2,
        // 1, 0.
        const int row = update.held.ascending ? i : model.rowCount() - 1 - i;
        if (model.utf8(row, key) != std::string_view(changedKey.constData(), size_t(changedKey.size())))
            held.push_back(row);
    }
    const auto sameNumber = [&model](int row, int column, bool isNull, double value) {
        // Two NULLs match, a NULL and a number never do, and two numbers must be equal.
        return model.isNull(row, column) ? isNull : !isNull && model.number(row, column) == value;
    };
    // Each listed line with the held row it takes its texts from, or (-1)
    // the texts read for it.
    struct Listed {
        const RangeLines::Line *line;
        int row;
        const LineTexts *texts;
        const LineTexts::Entry *entry;
    };
    const RangeLines &lines = update.lines;
    std::vector<Listed> listed;
    listed.reserve(lines.lines().size());
    size_t next = 0;
    for (const RangeLines::Line &line : lines.lines()) {
        if (!passesFilter(shape.filter, line))
            continue;
        switch (line.kind) {
        case RangeLines::Held: {
            // More Held lines than held rows means the list and the write disagree.
            if (next == held.size())
                return std::nullopt;
            const int row = held[next++];
            // A held row is reused only when its amounts and code, NULLs included, equal the
            // line's.
            if (!sameNumber(row, income, line.nulls & RangeLines::IncomeNull, line.income)
                || !sameNumber(row, expense, line.nulls & RangeLines::ExpenseNull, line.expense)
                || !sameNumber(row, code, line.nulls & RangeLines::CodeNull, line.code))
                return std::nullopt;
            listed.push_back({&line, row, nullptr, nullptr});
            break;
        }
        case RangeLines::Outside: {
            const LineTexts::Entry *entry = update.outside.find(line.record);
            // An outside line whose texts were not read beside the write gives up.
            if (!entry)
                return std::nullopt;
            listed.push_back({&line, -1, &update.outside.texts(), entry});
            break;
        }
        case RangeLines::Changed:
            listed.push_back({&line, -1, &lines.texts(), &line.texts});
            break;
        }
    }
    // Held rows left over are rows the list shows that the write's lines do not, so nothing is
    // made.
    if (next != held.size())
        return std::nullopt;

    RowModel::Builder builder(model);
    const auto appendBytes = [&builder](int column, std::string_view bytes) {
        builder.appendText(column, bytes.data(), qsizetype(bytes.size()));
    };
    for (size_t i = 0; i < listed.size(); ++i) {
        // listed is in the balance's order; a descending shape walks it backwards.
        const Listed &l = shape.ascending ? listed[i] : listed[listed.size() - 1 - i];
        const RangeLines::Line &line = *l.line;
        if (l.row >= 0) {
            // Every column but the balance is copied; the balance always comes from the line
            // below.
            for (const int column : {day, key, income, expense, code, description, remark, account})
                builder.appendCopy(column, model, l.row);
        } else {
            const auto appendOrNull = [&](int column, bool null, const auto &append) {
                if (null)
                    builder.appendNull(column);
                else
                    append();
            };
            const LineTexts &texts = *l.texts;
            const LineTexts::Entry &entry = *l.entry;
            appendBytes(day, texts.day(entry));
            appendBytes(key, texts.key(entry));
            appendOrNull(income, line.nulls & RangeLines::IncomeNull, [&] { builder.appendDouble(income, line.income); });
            appendOrNull(expense, line.nulls & RangeLines::ExpenseNull,
                         [&] { builder.appendDouble(expense, line.expense); });
            appendOrNull(code, line.nulls & RangeLines::CodeNull, [&] { builder.appendInteger(code, line.code); });
            appendOrNull(description, entry.descriptionNull, [&] { appendBytes(description, texts.description(entry)); });
            appendOrNull(remark, entry.remarkNull, [&] { appendBytes(remark, texts.remark(entry)); });
            // A NULL code looks nothing up; a code absent from accountNames gets a NULL account.
            const auto name = (line.nulls & RangeLines::CodeNull) ? accountNames.cend() : accountNames.constFind(line.code);
            if (name == accountNames.cend())
                builder.appendNull(account);
            else
                builder.appendText(account, name->constData(), name->size());
        }
        builder.appendDouble(balance, line.balance);
        builder.endRow();
    }
    return builder;
}

std::optional<RangeSums> rangeSumsOf(const RangeLines &lines)
{
    ExactSum income;
    ExactSum expense;
    for (const RangeLines::Line &line : lines.lines()) {
        // NULL amounts are left out of the sums, as Sum leaves them out.
        if (!(line.nulls & RangeLines::IncomeNull))
            income.add(line.income);
        if (!(line.nulls & RangeLines::ExpenseNull))
            expense.add(line.expense);
    }
    // If either sum is inexact, both are withheld: a single amount of 1.5 is enough.
    if (!income.value() || !expense.value())
        return std::nullopt;
    return RangeSums{*income.value(), *expense.value()};
}

std::optional<double> wholeBalanceAfter(double before, const RangeLines &lines)
{
    ExactSum whole;
    // before 10000, changedAfter 5000 and changedBefore 3000 give 12000; a fraction in any of the
    // three gives nothing.
    whole.add(before);
    whole.add(lines.changedAfter.value);
    whole.add(-lines.changedBefore.value);
    return whole.value();
}

} // namespace Ledger
