#pragma once
// Rewrites the stored running balance of the ledger lines of a date range
// through the Firebird client library, on an attachment that Qt's driver
// opened. The run is one block executed inside the engine: it walks the
// range in the balance's order and writes, through its cursor, only the
// lines whose stored balance differs, so a range of 100,000 lines costs one
// pass and the changed rows, with no round trip per line.

#include "PlatformError.h"
#include "TrundLib.h"

#include <ibase.h>

// A failure while the balances were being written or committed; nothing
// of the run was kept.
class BalanceWriteError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

struct BalanceRewrite {
    int lines = 0;   // lines in the range
    int written = 0; // lines whose balance was rewritten
};

// The lines with IDAY between from and to (compared as text), in IDAY, JPNO
// order, get opening plus their cumulated income less expense, in one
// transaction of its own. A failure to start the run throws PlatformError,
// a failure while reading, writing or committing BalanceWriteError; either way the
// transaction is rolled back and no balance changes.
BalanceRewrite rewriteBalances(isc_db_handle db, Currency opening, const QString &from, const QString &to);
