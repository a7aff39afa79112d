#pragma once
// Program-wide record keys and the routines that put a list's cursor back
// on a record after a reload.

#include <QString>

class QDateTime;
class RowModel;

// The key of the record that a save or delete acts on.
extern QString KeyA;
// The key of the record to put the list's cursor on after a reload.
extern QString KeyB;
// 0 idle, 1 a new record is entered, 2 a record is changed,
// 7 the ledger list is shown for the first time.
extern int EditMode;

// The ledger-line key of a moment, "yymmddhhnnssA/P": two-digit year, month,
// day, hour on the 12-hour clock (0 and 12 both "12"), minutes, seconds,
// then "A" before noon or "P" from noon on; always 13 characters.
QString jpnoText(const QDateTime &moment);

// Put the cursor on the first row whose field text equals value exactly
// (integers by their decimal text). When no row matches, or the field is
// missing, or the list is not open, the cursor stays and the answer is false.
// One routine for the query lists and one for the client lists, as their
// callers name them; both work on the row model.
bool LocateInQuery(RowModel &query, const QString &field, const QString &value);
bool LocateInClientData(RowModel &clientData, const QString &field, const QString &value);
