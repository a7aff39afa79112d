#pragma once
// Month arithmetic on dates and "yyyy.mm.dd" date texts.

#include <QDate>
#include <QString>

QDate FirstDayOfMonth(QDate date);
QDate LastDayOfMonth(QDate date);

// The last day of the month "yyyy.mm" as "yyyy.mm.dd"; raises PlatformError
// "'<ym>.01' is not a valid date" when ym is no such month.
QString MonthEndText(const QString &yearMonth);
