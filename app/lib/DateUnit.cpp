#include "DateUnit.h"

#include "PlatformError.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy.MM.dd");

} // namespace

QDate FirstDayOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate LastDayOfMonth(QDate date)
{
    return FirstDayOfMonth(date).addMonths(1).addDays(-1);
}

QString MonthEndText(const QString &yearMonth)
{
    const QString firstDay = yearMonth + QStringLiteral(".01");
    const QDate date = QDate::fromString(firstDay, kDateFormat);
    if (!date.isValid())
        throw PlatformError(QStringLiteral("'%1' is not a valid date").arg(firstDay));
    return LastDayOfMonth(date).toString(kDateFormat);
}
