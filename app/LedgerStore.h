#pragma once
// The ledger page's data: the list of lines, the sums of the range and of
// the whole ledger, the account title pick list, and the running-balance
// recalculation, on the data module's connections. Every value is bound.

#include "BalanceWriter.h"
#include "LedgerLogic.h"
#include "RowModel.h"
#include "dMdul.h"

#include <QHash>
#include <QStringList>

#include <optional>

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

// A list brought up to date by a write rather than loaded again. The
// write reads the lines of its range once, for their balances, in the
// balance's order, and the texts of the lines it changes. Beside it, on
// the list connection, the texts of the lines dated outside the range the
// list was loaded with are read in the order the records lie (which keeps
// out of the write's way) and, once the write knows the balances, the new
// list's rows are made while the balances are written.
struct ListUpdate {
    QString changedKey;   // key of the lines the change inserts, updates or deletes
    const RowModel *list; // the list as it was loaded, held for the write's length
    ListShape held;       // its shape then
    ListShape shape;      // its shape after the write, the range the write's
    QHash<qint32, QByteArray> accountNames; // account titles by code
    RangeLines lines;     // filled by the write
    TextsByRecord outside;
    // The new list's rows, when they could be made exactly as loading them
    // would make them.
    std::optional<RowModel::Builder> rows;
};

// A change of ledger lines (insert, update or delete) and the rewrite of
// the running balance of the range, as one transaction by the data
// module's write pattern: either both are stored or neither, and a failure
// shows the message of the write's kind. The database work runs while the
// windows keep painting. With update, the lines of the range and the new
// list's rows are made on the way.
WriteResult writeLines(WriteKind kind, const QString &sql, const SqlValues &values, const DateRange &range,
                       WriteOptions options = {}, ListUpdate *update = nullptr);

// Account titles by code, as the list's join finds them.
QHash<qint32, QByteArray> accountNamesByCode();

// The rows of update.shape's list from a write's lines, the rows the list
// held and the texts read beside the write, exactly as loading the list
// would make them; nothing when they do not agree with one another (the
// list must then be loaded). Reads the list only.
std::optional<RowModel::Builder> listRows(const ListUpdate &update);

// The range's sums from a write's lines, when the engine's own sums are
// sure to be the same (every amount a whole number).
std::optional<RangeSums> rangeSumsOf(const RangeLines &lines);
// The whole-ledger balance after a write from the one before it, when the
// engine's own sum is sure to be the same.
std::optional<double> wholeBalanceAfter(double before, const RangeLines &lines);

} // namespace Ledger
