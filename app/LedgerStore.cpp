#include "LedgerStore.h"

#include "BalanceWriter.h"
#include "RowModel.h"

#include <QSqlQuery>

namespace Ledger {

namespace {

// A sum of the scratch query's first row; NULL (no line) counts as 0.
Currency sumAt(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? 0 : ToCurrency(value.toDouble());
}

} // namespace

void defineColumns(RowModel &model)
{
    using Format = RowModel::DisplayFormat;
    const int iday = model.addStringColumn(QStringLiteral("IDAY"), 10);
    const int jkyu = model.addStringColumn(QStringLiteral("JKYU"), 45);
    const int inmony = model.addDoubleColumn(QStringLiteral("INMONY"), Format::Amount);
    const int otmony = model.addDoubleColumn(QStringLiteral("OTMONY"), Format::Amount);
    const int smmony = model.addDoubleColumn(QStringLiteral("SMMONY"), Format::Amount);
    const int gname = model.addStringColumn(QStringLiteral("GNAME"), 20);
    const int etc = model.addStringColumn(QStringLiteral("ETC"), 15);
    model.addStringColumn(QStringLiteral("JPNO"), 13);
    model.addIntegerColumn(QStringLiteral("GCD2"));
    const int mark = model.addCalculatedColumn(QStringLiteral("mTg"), 2, [inmony, otmony](const RowModel &m, int row) {
        return QVariant(lineMark(m.number(row, inmony), m.number(row, otmony)));
    });

    model.setColumnTitle(iday, QStringLiteral("날 짜"));
    model.setColumnAlignment(iday, Qt::AlignCenter);
    model.setColumnTitle(gname, QStringLiteral("계정내용"));
    model.setColumnTitle(mark, QStringLiteral("◎"));
    model.setColumnTitle(jkyu, QStringLiteral("적                 요"));
    model.setColumnTitle(inmony, QStringLiteral("수  입"));
    model.setColumnTitle(otmony, QStringLiteral("지  출"));
    model.setColumnTitle(smmony, QStringLiteral("잔  액"));
    model.setColumnTitle(etc, QStringLiteral("비 고"));
}

void loadLines(RowModel &model, const Statement &statement)
{
    dMf->openList(model, statement.sql, SqlValues(statement.bindings));
}

RangeSums rangeSums(const QString &from, const QString &to)
{
    QSqlQuery query = dMf->openQTmp(
        QStringLiteral("select Sum(INMONY),Sum(OTMONY) from ACNTBOOK where IDAY Between ? and ?"),
        SqlValues(QVariantList{from, to}));
    query.next();
    return {sumAt(query, 0), sumAt(query, 1)};
}

StoredDates storedDates()
{
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select Min(iDay), Max(iDay) from AcntBook"));
    query.next();
    return {query.value(0).toString(), query.value(1).toString()};
}

Currency wholeBalance()
{
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select Sum(INMONY-OTMONY) from ACNTBOOK"));
    query.next();
    return sumAt(query, 0);
}

QStringList accountTitles()
{
    RowModel &list = dMf->sQTmp();
    dMf->openList(list, QStringLiteral("select GNAME from ACCOUNT where CD1=1 and Cd2<>0 Order By ODER"));
    QStringList titles;
    titles.reserve(list.rowCount());
    for (int row = 0; row < list.rowCount(); ++row)
        titles << list.text(row, 0);
    return titles;
}

bool recalculate(const QString &from, const QString &to)
{
    WriteOptions options;
    options.waitCursor = false;
    return dMf->writeOnAttachment(WriteKind::Recalculation, [&](isc_db_handle db) {
        writeBalanced(db, nullptr, from, to);
        return 0;
    }, options).ok;
}

WriteResult writeLines(WriteKind kind, const QString &sql, const SqlValues &values, const DateRange &range,
                       WriteOptions options)
{
    const BoundSql change = bindValues(sql, values);
    return dMf->writeOnAttachment(kind, [&](isc_db_handle db) {
        return writeBalanced(db, &change, range.from, range.to);
    }, options);
}

} // namespace Ledger
