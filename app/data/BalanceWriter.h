#pragma once
// Writes the stored running balance of the ledger lines of a date range,
// together with the change of lines that moves it, in one transaction
// through the Firebird client library on an attachment that Qt's driver
// opened: after a crash at any moment either the change and every balance
// it moves are stored, or nothing of it.
//
// The balances are worked out inside the engine by one statement and
// written in the order the lines lie in the table, only where the stored
// balance differs, so that each data page is changed in one stretch and
// written about once.

#include "PlatformError.h"
#include "SqlStatement.h"
#include "TrundLib.h"

#include <ibase.h>

#include <functional>

// A failure after the transaction began (the change, the balances or the
// commit); nothing of the write was kept.
class BalanceWriteError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

struct BalancedWrite {
    int rowsChanged = 0; // rows the change inserted, updated or deleted
    int lines = 0;       // lines in the range
    int written = 0;     // lines whose balance was rewritten
};

// Runs change (when given) and then gives every line with IDAY between from
// and to (compared as text), in IDAY, JPNO order, the balance before from
// plus its cumulated income less expense; one commit for all. The sums are
// counts of ten-thousandths as Currency rounds them. A failure to start
// throws PlatformError, any later one BalanceWriteError; either way nothing
// is kept.
BalancedWrite writeBalanced(isc_db_handle db, const BoundSql *change, const QString &from, const QString &to);

// For tests: called at each stage of a write, in the order below, while
// the write goes on; Rewriting once for every so many balances written.
enum class WriteStage { Changed, Rewriting, Rewritten, Committed };
void setWriteObserver(std::function<void(WriteStage)> observer);
