#include "LedgerStore.h"

#include "BalanceWriter.h"
#include "RowModel.h"

#include <QSqlQuery>

#include <cmath>
#include <vector>

namespace Ledger {

namespace {

// A sum of the scratch query's first row; NULL (no line) counts as 0.
double sumAt(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? 0 : value.toDouble();
}

// Adds whole numbers as doubles, which is exact in any order as long as
// the magnitudes stay below 2^53: then a sum equals the engine's own.
class ExactSum
{
public:
    void add(double value)
    {
        if (!std::isfinite(value) || std::trunc(value) != value)
            m_exact = false;
        m_magnitude += std::fabs(value);
        m_sum += value;
    }
    std::optional<double> value() const
    {
        constexpr double kExactUpTo = 9007199254740992.0; // 2^53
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
    query.next();
    return {sumAt(query, 0), sumAt(query, 1)};
}

StoredDates storedDates()
{
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select Min(iDay), Max(iDay) from AcntBook"));
    query.next();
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
    titles.reserve(list.rowCount());
    for (int row = 0; row < list.rowCount(); ++row)
        titles << list.text(row, 0);
    return titles;
}

bool recalculate(const QString &from, const QString &to)
{
    WriteOptions options;
    options.waitCursor = false;
    BalancedWrite write;
    write.from = from;
    write.to = to;
    return dMf->writeOnAttachment(WriteKind::Recalculation, [&](isc_db_handle db) {
        writeBalanced(db, write);
        return 0;
    }, options).ok;
}

WriteResult writeLines(WriteKind kind, const QString &sql, const SqlValues &values, const DateRange &range,
                       WriteOptions options, ListUpdate *update)
{
    const BoundSql change = bindValues(sql, values);
    BalancedWrite write;
    write.change = &change;
    write.from = range.from;
    write.to = range.to;
    if (update) {
        write.changedKey = update->changedKey;
        write.lines = &update->lines;
        write.heldFrom = update->held.range.from;
        write.heldTo = update->held.range.to;
    }
    return dMf->writeOnAttachment(kind, [&](isc_db_handle db) { return writeBalanced(db, write); }, options);
}

bool isRangeList(const ListShape &shape)
{
    if (shape.filter == FilterBadDates)
        return false;
    try {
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
        if (!query.value(1).isNull())
            names.insert(query.value(0).toInt(), query.value(1).toString().toUtf8());
    }
    return names;
}

bool updateLines(RowModel &model, const ListShape &shape, const ListUpdate &update,
                 const QHash<qint32, QByteArray> &accountNames)
{
    const int day = model.columnIndex(QStringLiteral("IDAY"));
    const int description = model.columnIndex(QStringLiteral("JKYU"));
    const int income = model.columnIndex(QStringLiteral("INMONY"));
    const int expense = model.columnIndex(QStringLiteral("OTMONY"));
    const int balance = model.columnIndex(QStringLiteral("SMMONY"));
    const int account = model.columnIndex(QStringLiteral("GNAME"));
    const int remark = model.columnIndex(QStringLiteral("ETC"));
    const int key = model.columnIndex(QStringLiteral("JPNO"));
    const int code = model.columnIndex(QStringLiteral("GCD2"));
    if (!model.isOpen() || std::min({day, description, income, expense, balance, account, remark, key, code}) < 0)
        return false;

    // The rows held, in the balance's order; those of the changed key are
    // gone or read again.
    const QByteArray changedKey = update.changedKey.toUtf8();
    std::vector<int> held;
    held.reserve(size_t(model.rowCount()));
    for (int i = 0; i < model.rowCount(); ++i) {
        const int row = update.held.ascending ? i : model.rowCount() - 1 - i;
        if (model.utf8(row, key) != std::string_view(changedKey.constData(), size_t(changedKey.size())))
            held.push_back(row);
    }
    const auto sameNumber = [&model](int row, int column, bool isNull, double value) {
        return model.isNull(row, column) ? isNull : !isNull && model.number(row, column) == value;
    };
    // Each listed line with the held row it takes its texts from (-1 when
    // they were read with the write).
    const RangeLines &lines = update.lines;
    std::vector<std::pair<const RangeLines::Line *, int>> listed;
    listed.reserve(lines.lines().size());
    size_t next = 0;
    for (const RangeLines::Line &line : lines.lines()) {
        if (!passesFilter(shape.filter, line))
            continue;
        int row = -1;
        if (line.kind == RangeLines::Held) {
            if (next == held.size())
                return false;
            row = held[next++];
            if (!sameNumber(row, income, line.nulls & RangeLines::IncomeNull, line.income)
                || !sameNumber(row, expense, line.nulls & RangeLines::ExpenseNull, line.expense)
                || !sameNumber(row, code, line.nulls & RangeLines::CodeNull, line.code))
                return false;
        }
        listed.emplace_back(&line, row);
    }
    if (next != held.size())
        return false;

    RowModel::Builder builder(model);
    const auto appendBytes = [&builder](int column, std::string_view bytes) {
        builder.appendText(column, bytes.data(), qsizetype(bytes.size()));
    };
    for (size_t i = 0; i < listed.size(); ++i) {
        const auto &[line, row] = shape.ascending ? listed[i] : listed[listed.size() - 1 - i];
        if (row >= 0) {
            for (const int column : {day, key, income, expense, code, description, remark, account})
                builder.appendCopy(column, model, row);
        } else {
            const auto appendOrNull = [&](int column, quint8 null, const auto &append) {
                if (line->nulls & null)
                    builder.appendNull(column);
                else
                    append();
            };
            appendBytes(day, lines.day(*line));
            appendBytes(key, lines.key(*line));
            appendOrNull(income, RangeLines::IncomeNull, [&] { builder.appendDouble(income, line->income); });
            appendOrNull(expense, RangeLines::ExpenseNull, [&] { builder.appendDouble(expense, line->expense); });
            appendOrNull(code, RangeLines::CodeNull, [&] { builder.appendInteger(code, line->code); });
            appendOrNull(description, RangeLines::DescriptionNull,
                         [&] { appendBytes(description, lines.description(*line)); });
            appendOrNull(remark, RangeLines::RemarkNull, [&] { appendBytes(remark, lines.remark(*line)); });
            const auto name = (line->nulls & RangeLines::CodeNull) ? accountNames.cend() : accountNames.constFind(line->code);
            if (name == accountNames.cend())
                builder.appendNull(account);
            else
                builder.appendText(account, name->constData(), name->size());
        }
        builder.appendDouble(balance, line->balance);
        builder.endRow();
    }
    model.install(std::move(builder));
    return true;
}

std::optional<RangeSums> rangeSumsOf(const RangeLines &lines)
{
    ExactSum income;
    ExactSum expense;
    for (const RangeLines::Line &line : lines.lines()) {
        if (!(line.nulls & RangeLines::IncomeNull))
            income.add(line.income);
        if (!(line.nulls & RangeLines::ExpenseNull))
            expense.add(line.expense);
    }
    if (!income.value() || !expense.value())
        return std::nullopt;
    return RangeSums{*income.value(), *expense.value()};
}

std::optional<double> wholeBalanceAfter(double before, const RangeLines &lines)
{
    ExactSum whole;
    whole.add(before);
    whole.add(lines.changedAfter.value);
    whole.add(-lines.changedBefore.value);
    return whole.value();
}

} // namespace Ledger
