#include "LedgerLogic.h"

#include "DateUnit.h"
#include "PlatformError.h"

#include <algorithm>
#include <cmath>

namespace Ledger {

namespace {

const QStringList kSelectLines = {
    QStringLiteral("select a.ETC, a.GCD2, a.IDAY, a.INMONY, a.JKYU,"),
    QStringLiteral("a.JPNO, a.OTMONY, a.SMMONY, b.GNAME from ACNTBOOK"),
    QStringLiteral("a Left Outer Join ACCOUNT b on a.GCD2=b.CD2 where"),
};

// Lines whose date text cannot be a date: a month of 13 or more, a day of
// 32 or more, a blank in a digit place or a missing separator.
const QStringList kBadDateLines = {
    QStringLiteral("substring(a.IDAY from 6 for 2)>='13' or"),
    QStringLiteral("substring(a.IDAY from 9 for 2)>='32' or"),
    QStringLiteral("substring(a.IDAY from 1 for 1)=' ' or"),
    QStringLiteral("substring(a.IDAY from 2 for 1)=' ' or"),
    QStringLiteral("substring(a.IDAY from 3 for 1)=' ' or"),
    QStringLiteral("substring(a.IDAY from 4 for 1)=' ' or"),
    QStringLiteral("substring(a.IDAY from 5 for 1)<>'.' or"),
    QStringLiteral("substring(a.IDAY from 6 for 1)=' ' or"),
    QStringLiteral("substring(a.IDAY from 7 for 1)=' ' or"),
    QStringLiteral("substring(a.IDAY from 8 for 1)<>'.' or"),
    QStringLiteral("substring(a.IDAY from 9 for 1)=' ' or"),
    QStringLiteral("substring(a.IDAY from 10 for 1)=' '"),
};

const QString kNotReserved = QStringLiteral("a.GCD2<>999");

} // namespace

namespace {

QString filterLine(int filterIndex)
{
    switch (filterIndex) {
    case FilterIncome: return QStringLiteral("a.INMONY<>0");
    case FilterExpense: return QStringLiteral("a.OTMONY<>0");
    default: return kNotReserved;
    }
}

} // namespace

Statement listStatement(int filterIndex, bool ascending, const QString &from, const QString &to)
{
    Statement statement;
    QStringList lines = kSelectLines;
    if (filterIndex == FilterBadDates) {
        lines += kBadDateLines;
        statement.sql = lines.join(u'\n');
        return statement;
    }
    if (IsDateRange(u'.', from, to)) {
        lines << QStringLiteral("a.IDAY Between ? and ? and");
        statement.bindings << from << to;
        lines << filterLine(filterIndex);
    } else {
        lines << kNotReserved;
    }
    lines << (ascending ? QStringLiteral("Order By a.iDay,a.JPNO") : QStringLiteral("Order By a.iDay desc,a.JPNO desc"));
    statement.sql = lines.join(u'\n');
    return statement;
}

RangeParts splitRange(const DateRange &range, const DateRange &held)
{
    RangeParts parts;
    const DateBound from{range.from, true};
    const DateBound to{range.to, true};
    if (range.from < held.from)
        parts.before = DateSpan{from, range.to < held.from ? to : DateBound{held.from, false}};
    if (range.to > held.to)
        parts.after = DateSpan{range.from > held.to ? from : DateBound{held.to, false}, to};
    const DateBound low = range.from < held.from ? DateBound{held.from, true} : from;
    const DateBound high = range.to > held.to ? DateBound{held.to, true} : to;
    if (low.date <= high.date)
        parts.within = DateSpan{low, high};
    return parts;
}

Statement textsStatement(int filterIndex, const DateSpan &span, const QString &excludedKey)
{
    Statement statement;
    const QStringList lines = {
        QStringLiteral("select a.RDB$DB_KEY, a.IDAY, a.JPNO, a.JKYU, a.ETC from ACNTBOOK a where"),
        QStringLiteral("a.IDAY %1 ? and a.IDAY %2 ? and")
            .arg(span.low.included ? QStringLiteral(">=") : QStringLiteral(">"),
                 span.high.included ? QStringLiteral("<=") : QStringLiteral("<")),
        QStringLiteral("a.JPNO is distinct from ? and"),
        filterLine(filterIndex),
    };
    statement.bindings << span.low.date << span.high.date
                       << (excludedKey.isNull() ? QVariant() : QVariant(excludedKey));
    statement.sql = lines.join(u'\n');
    return statement;
}

QString defaultRangeMonth(const QString &earliest, const QString &latest, const QDate &today)
{
    const QString thisMonth = today.toString(QStringLiteral("yyyy.MM"));
    if (RemoveChar(u'.', earliest).isEmpty() || RemoveChar(u'.', latest).isEmpty())
        return thisMonth;
    // Read as the original read whole numbers: leading blanks pass, a
    // trailing one does not ("1 " is no month).
    const QString monthPart = latest.mid(5, 2);
    bool isNumber = !monthPart.isEmpty() && !monthPart.back().isSpace();
    const int month = isNumber ? monthPart.toInt(&isNumber) : 0;
    if (!isNumber || month >= 13)
        return thisMonth;
    return latest.left(7);
}

DateRange defaultRange(const QString &earliest, const QString &latest, const QDate &today)
{
    return {defaultRangeMonth(earliest, latest, today) + QStringLiteral(".01"),
            MonthEndText(today.toString(QStringLiteral("yyyy.MM")))};
}

GaugeValues gaugeValues(double income, double expense)
{
    // Whole won, truncated; very large ranges are scaled down by 1000 so
    // that the bars keep their proportion within the gauge's range.
    try {
        // As the money type holds the sums; their total in 128 bits, since
        // two sums near the limit do not fit 64.
        const __int128 in = ToCurrency(income);
        const __int128 out = ToCurrency(expense);
        const __int128 total = in + out;
        const __int128 wonScale = 10000;
        const __int128 divisor = total >= 1000000000 * wonScale ? wonScale * 1000 : wonScale;
        return {qint64(total / divisor), qint64(in / divisor < 0 ? -(in / divisor) : in / divisor),
                qint64(out / divisor < 0 ? -(out / divisor) : out / divisor)};
    } catch (const PlatformError &) {
    }
    // Sums beyond what a balance holds: scaled by 1000, and again until
    // every value fits a gauge.
    const long double in = income;
    const long double out = expense;
    const long double total = in + out;
    if (!std::isfinite(total))
        return {};
    long double divisor = 1000;
    while (std::max({std::fabs(in), std::fabs(out), std::fabs(total)}) / divisor >= 1e18L)
        divisor *= 1000;
    return {qint64(std::trunc(total / divisor)), qint64(std::fabs(std::trunc(in / divisor))),
            qint64(std::fabs(std::trunc(out / divisor)))};
}

std::vector<double> runningBalances(Currency opening, const std::vector<Amounts> &lines)
{
    std::vector<double> balances;
    balances.reserve(lines.size());
    Currency cumIn = 0;
    Currency cumOut = 0;
    for (const Amounts &line : lines) {
        cumIn = AddCurrency(cumIn, ToCurrency(line.income));
        cumOut = AddCurrency(cumOut, ToCurrency(line.expense));
        balances.push_back(CurrencyToDouble(SubtractCurrency(AddCurrency(opening, cumIn), cumOut)));
    }
    return balances;
}

QString lineMark(double income, double expense)
{
    return income - expense > 0 ? QStringLiteral("△") : QStringLiteral("▼");
}

QString keyAfterDelete(const QStringList &keysInOrder, int current)
{
    const int count = int(keysInOrder.size());
    if (current < 0 || current >= count)
        return {};
    const QString &deleted = keysInOrder[current];
    // Lines saved with one key go together, so skip a neighbour that shares it.
    if (current + 1 < count) {
        const QString &next = keysInOrder[current + 1];
        if (next != deleted)
            return next;
        return current + 2 < count ? keysInOrder[current + 2] : next;
    }
    if (current > 0) {
        const QString &previous = keysInOrder[current - 1];
        if (previous != deleted)
            return previous;
        return current - 2 >= 0 ? keysInOrder[current - 2] : previous;
    }
    return deleted;
}

QString FormatMoneyInput(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.isEmpty())
        return {};
    // Leading zeros go, as when the digits are read as a number.
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    digits = digits.mid(first);
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return grouped;
}

double amountOfInput(const QString &text)
{
    const QString plain = RemoveChar(u',', text);
    if (plain.isEmpty())
        return 0;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        throw PlatformError(QStringLiteral("'%1' is not a valid floating point value").arg(plain));
    return value;
}

QString inputOfAmount(double amount)
{
    if (amount == 0)
        return {};
    return QString::number(std::llround(amount));
}

QString newLineDate(const QString &rangeEnd, const QDate &today)
{
    return rangeEnd.left(8) + today.toString(QStringLiteral("dd"));
}

} // namespace Ledger
