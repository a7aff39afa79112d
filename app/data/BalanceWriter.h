#pragma once
// Writes the stored running balance of the ledger lines of a date range,
// together with the change of lines that moves it, in one transaction
// through the Firebird client library on an attachment that Qt's driver
// opened: after a crash at any moment either the change and every balance
// it moves are stored, or nothing of it.
//
// The range is read once in the order the balance runs, the balances are
// worked out by the ledger's one rounding rule (Ledger::runningBalances),
// and only those that differ are written back by record key in the order
// the records lie in the table, so that each data page changes in one
// stretch and is written about once.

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

// Runs change (when given) and then gives every line with IDAY between from
// and to (compared as text), in IDAY, JPNO order, the balance before from
// plus its cumulated income less expense; one commit for all. The sums are
// counts of ten-thousandths as Currency rounds them. A failure to start
// throws PlatformError, any later one BalanceWriteError; either way nothing
// is kept. Answers the rows the change inserted, updated or deleted.
int writeBalanced(isc_db_handle db, const BoundSql *change, const QString &from, const QString &to);

// For tests: called at each stage of a write, in the order below, while
// the write goes on; Rewriting after every call that wrote balances (up to
// 32 of them).
enum class WriteStage { Changed, Rewriting, Rewritten, Committed };
void setWriteObserver(std::function<void(WriteStage)> observer);
