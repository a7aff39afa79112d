#pragma once
// Loads the result of a select into a row model, fetching through the
// Firebird client library on an attachment that Qt's driver opened.
// Values are decoded straight into the model's columns: no QVariant and no
// QString per cell, which keeps a 100,000-line list close to the speed of
// the bare fetch.

#include "SqlStatement.h"

#include <ibase.h>

class RowModel;

// Runs sql with its values in a read-only, read-committed
// transaction of its own on db (it sees committed rows only) and puts
// every row into model, replacing its rows. A model without columns of its
// own takes the columns of the result; otherwise each of its stored
// columns is filled from the result column of the same name (extra result
// columns are ignored). Throws PlatformError with the engine's message;
// the model is then left as it was.
void loadRows(RowModel &model, isc_db_handle db, const QString &sql, const SqlValues &values = {});
