#pragma once
// The ledger page's data: the list of lines, the sums of the range and of
// the whole ledger, the account title pick list, and the running-balance
// recalculation, on the data module's connections. Every value is bound.

#include "LedgerLogic.h"
#include "dMdul.h"

#include <QStringList>

class RowModel;

namespace Ledger {

// The fields of the ledger list, with the mark column mTg worked out per
// line, and the grid's column titles.
void defineColumns(RowModel &model);

// Loads the lines of a list statement through the list connection. On
// failure the model is left closed and empty and PlatformError is thrown.
void loadLines(RowModel &model, const Statement &statement);

struct RangeSums {
    Currency income = 0;
    Currency expense = 0;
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
// Income less expense of the whole ledger.
Currency wholeBalance();

// The account titles of the pick list, in display order (through the
// data module's small list).
QStringList accountTitles();

// Rewrites the stored running balance of every line dated from .. to in
// one transaction. A failure while writing rolls everything back, shows the
// recalculation's failure message and answers false; a failure before
// (connecting, starting the transaction) throws PlatformError.
bool recalculate(const QString &from, const QString &to);

// A change of ledger lines (insert, update or delete) and the rewrite of
// the running balance of the range, as one transaction by the data
// module's write pattern: either both are stored or neither, and a failure
// shows the message of the write's kind.
WriteResult writeLines(WriteKind kind, const QString &sql, const SqlValues &values, const DateRange &range,
                       WriteOptions options = {});

} // namespace Ledger
