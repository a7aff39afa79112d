#pragma once
// The account analysis without its window: the two statements it runs,
// the bar value of an account, the header above one account's lines and
// where the window stands over the main window.

#include "DialogPlacement.h"
#include "LedgerLogic.h"

#include <QPoint>
#include <QRect>
#include <QString>

namespace Analysis {

// Income and expense summed per account code over the lines of the range
// that carry an amount, with the account's title (NULL when the code has
// no title), by account code. Columns GCD2, INMONY, OTMONY, GNAME.
Ledger::Statement sumsStatement(const QString &from, const QString &to);

// Every line of one account code in the range, zero amounts included, in
// the ledger list's order. Columns IDAY, JKYU, INMONY, OTMONY, ETC.
Ledger::Statement detailStatement(qint64 accountCode, const QString &from, const QString &to, bool ascending);

// The height of an account's bar: its net amount without the sign.
double barValue(double income, double expense);

// The header above one account's lines: the line count, the title padded
// to 80 bytes and the net amount without its sign.
QString detailHeader(int lineCount, const QString &accountName, double income, double expense);

// The window over the main window's centre panel (centrePanel: the
// panel's position inside the main window), before the caption height is
// taken off.
QRect windowGeometry(const MainWindowBox &main, const QPoint &centrePanel);

} // namespace Analysis
