#include "SharedKeys.h"

#include "RowModel.h"

#include <QDateTime>

QString KeyA;
QString KeyB;
int EditMode = 0;

QString jpnoText(const QDateTime &moment)
{
    const QTime time = moment.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return moment.date().toString(QStringLiteral("yyMMdd"))
        + QStringLiteral("%1%2%3")
              .arg(hour12, 2, 10, QChar(u'0'))
              .arg(time.minute(), 2, 10, QChar(u'0'))
              .arg(time.second(), 2, 10, QChar(u'0'))
        + (time.hour() < 12 ? u'A' : u'P');
}

bool LocateInQuery(RowModel &query, const QString &field, const QString &value)
{
    return query.locate(field, value);
}

bool LocateInClientData(RowModel &clientData, const QString &field, const QString &value)
{
    return clientData.locate(field, value);
}
