#pragma once
// The ledger list's rules that need no window: the list statement, the
// default date range, the gauges, the running balance, the key to stand on
// after a delete, and the amount text while it is typed.

#include "TrundLib.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace Ledger {

// The filter pick list `AntGbn`: 전체, 수입, 지출, 수정.
enum Filter { FilterAll = 0, FilterIncome = 1, FilterExpense = 2, FilterBadDates = 3 };

struct Statement {
    QString sql;           // lines joined by line breaks
    QVariantList bindings; // positional values for the '?' placeholders
};

// The statement of the ledger list. An index outside the pick list counts as
// "전체". May raise the conversion error of IsDateRange for a date edit left
// blank (under any filter but "수정").
Statement listStatement(int filterIndex, bool ascending, const QString &from, const QString &to);

struct DateRange {
    QString from;
    QString to;
};

// One end of a span of dates, taken in or left out.
struct DateBound {
    QString date;
    bool included = true;
};
struct DateSpan {
    DateBound low;
    DateBound high;
};
// A date range cut by another one (held, valid) into the spans before it,
// within it and after it, each absent when empty; dates compare as texts
// of one length (masked dates).
struct RangeParts {
    std::optional<DateSpan> before;
    std::optional<DateSpan> within;
    std::optional<DateSpan> after;
};
RangeParts splitRange(const DateRange &range, const DateRange &held);

// The record key, date, key, description and remark of the lines of the
// list statement (any filter but "수정") dated within a span, other than
// those keyed excludedKey (none when it is null), in no order: the engine
// reads them in the order they lie.
Statement textsStatement(int filterIndex, const DateSpan &span, const QString &excludedKey);

// The month text "yyyy.mm" that the default range starts in, from the
// earliest and latest stored dates (empty when the table is empty).
QString defaultRangeMonth(const QString &earliest, const QString &latest, const QDate &today);

// From the first day of that month to the last day of the current month.
DateRange defaultRange(const QString &earliest, const QString &latest, const QDate &today);

// The values of the income and the expense gauge for the range's sums, as
// the engine gives them (NULL counting as 0). Sums beyond what a balance
// holds are scaled down further, so that the bars keep their proportion.
struct GaugeValues {
    qint64 maximum = 0; // of both gauges
    qint64 income = 0;
    qint64 expense = 0;
};
GaugeValues gaugeValues(double income, double expense);

// The stored running balance of each line of the range, in date-and-key
// order, after the opening balance: the amounts enter the sums as rounded
// ten-thousandths. A sum beyond what a balance holds raises the overflow
// error of ToCurrency.
struct Amounts {
    double income = 0;
    double expense = 0;
};
std::vector<double> runningBalances(Currency opening, const std::vector<Amounts> &lines);


// The mark column `mTg`: "△" when income exceeds expense, else "▼".
QString lineMark(double income, double expense);

// The key of the line to stand on after deleting the line at `current` of
// a list whose keys are given in the list's order.
QString keyAfterDelete(const QStringList &keysInOrder, int current);

// The text of an amount edit while it is typed: digits only, grouped by
// thousands; empty when no digit is left.
QString FormatMoneyInput(const QString &text);

// The amount of an amount edit when it is saved: 0 when empty.
double amountOfInput(const QString &text);

// The text an amount edit is filled with from a stored amount: empty for 0,
// else the whole amount, rounded.
QString inputOfAmount(double amount);

// The date a new line starts with: the year and month of the range's end
// with today's day.
QString newLineDate(const QString &rangeEnd, const QDate &today);

} // namespace Ledger
