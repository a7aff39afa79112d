#pragma once
// The ledger page's data: the list of lines, the sums of the range and of
// the whole ledger, the account title pick list, and the running-balance
// recalculation, on the data module's connections. Every value is bound.

#include "BalanceWriter.h"
#include "LedgerLogic.h"
#include "dMdul.h"

#include <QHash>
#include <QStringList>

#include <optional>

class RowModel;

namespace Ledger {

// The fields of the ledger list, with the mark column mTg worked out per
// line, and the grid's column titles.
void defineColumns(RowModel &model);

// Loads the lines of a list statement through the list connection. On
// failure the model is left closed and empty and PlatformError is thrown.
void loadLines(RowModel &model, const Statement &statement);

// Sums as the engine gives them; a NULL sum (no line) counts as 0.
struct RangeSums {
    double income = 0;
    double expense = 0;
};
// Income and expense of the lines dated from .. to, compared as text, of
// every account and whatever the filter.
RangeSums rangeSums(const QString &from, const QString &to);
// The earliest and the latest stored date; empty texts for an empty ledger.
struct StoredDates {
    QString earliest;
    QString latest;
};
StoredDates storedDates();
// Income less expense of the whole ledger, as the engine sums it (0 for
// an empty ledger).
double wholeBalance();

// The account titles of the pick list, in display order (through the
// data module's small list).
QStringList accountTitles();

// Rewrites the stored running balance of every line dated from .. to in
// one transaction. A failure while writing rolls everything back, shows the
// recalculation's failure message and answers false; a failure before
// (connecting, starting the transaction) throws PlatformError.
bool recalculate(const QString &from, const QString &to);

// What a ledger list shows: its filter, order and range, as
// LoadLedgerList loads it.
struct ListShape {
    int filter = FilterAll;
    bool ascending = false;
    DateRange range;
};

// Whether a list of that shape is the lines of a date range (the filter
// is not "수정" and the range is a valid one), which a write can bring up
// to date. Never raises.
bool isRangeList(const ListShape &shape);

// A list brought up to date by a write rather than loaded again: the
// write reads the lines of its range once, for their balances, in the
// balance's order, and with them the texts of the lines the list does not
// hold (dated outside the range it was loaded with, or changed).
struct ListUpdate {
    QString changedKey; // key of the lines the change inserts, updates or deletes
    ListShape held;     // the list as it was loaded
    RangeLines lines;   // filled by the write
};

// A change of ledger lines (insert, update or delete) and the rewrite of
// the running balance of the range, as one transaction by the data
// module's write pattern: either both are stored or neither, and a failure
// shows the message of the write's kind. The database work runs while the
// windows keep painting. With update, the range's lines are handed back.
WriteResult writeLines(WriteKind kind, const QString &sql, const SqlValues &values, const DateRange &range,
                       WriteOptions options = {}, ListUpdate *update = nullptr);

// Account titles by code, as the list's join finds them.
QHash<qint32, QByteArray> accountNamesByCode();

// Makes model the list of shape (its range the write's range) from a
// write's lines and the rows the model held, exactly as loading it would.
// False, with the model untouched, when the held rows do not agree with
// the lines read (the list must then be loaded).
bool updateLines(RowModel &model, const ListShape &shape, const ListUpdate &update,
                 const QHash<qint32, QByteArray> &accountNames);

// The range's sums from a write's lines, when the engine's own sums are
// sure to be the same (every amount a whole number).
std::optional<RangeSums> rangeSumsOf(const RangeLines &lines);
// The whole-ledger balance after a write from the one before it, when the
// engine's own sum is sure to be the same.
std::optional<double> wholeBalanceAfter(double before, const RangeLines &lines);

} // namespace Ledger
