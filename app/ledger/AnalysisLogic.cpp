#include "AnalysisLogic.h"

#include "TrundLib.h"

#include <QStringList>

#include <cmath>

namespace Analysis {

Ledger::Statement sumsStatement(const QString &from, const QString &to)
{
    return {QStringLiteral("select a.GCD2, sum(a.INMONY) INMONY, sum(a.OTMONY) OTMONY, b.GNAME "
                           "from ACNTBOOK a Left Outer Join ACCOUNT b on a.GCD2=b.CD2 "
                           "Where IDAY Between ? and ? and (a.INMONY+a.OTMONY<>0) "
                           "group by a.GCD2, b.GNAME order by a.GCD2"),
            {from, to}};
}

Ledger::Statement detailStatement(qint64 accountCode, const QString &from, const QString &to, bool ascending)
{
    const QStringList lines = {
        QStringLiteral("select IDAY, JKYU, INMONY, OTMONY, ETC from ACNTBOOK"),
        QStringLiteral("Where GCD2=? and IDAY Between"),
        QStringLiteral("? and ?"),
        ascending ? QStringLiteral("Order By iDay,JPNO") : QStringLiteral("Order By iDay desc,JPNO desc"),
    };
    return {lines.join(u'\n'), {accountCode, from, to}};
}

double barValue(double income, double expense)
{
    return std::fabs(income - expense);
}

QString detailHeader(int lineCount, const QString &accountName, double income, double expense)
{
    const Currency net = ToCurrency(income) - ToCurrency(expense);
    return RepeatChar(u' ', 3) + QStringLiteral("[자료 ") + QString::number(lineCount) + QStringLiteral(" 건]")
        + QStringLiteral("   계정명 ☞  ") + AlignLeft(u' ', accountName, 80) + QStringLiteral("금액:")
        + FormatMoney(15, net < 0 ? -net : net) + QStringLiteral(" 원");
}

QRect windowGeometry(const MainWindowBox &main, const QPoint &centrePanel)
{
    return QRect(main.left + centrePanel.x() + 3, main.top + centrePanel.y() + 1, 966, main.maximised ? 664 : 631);
}

} // namespace Analysis
