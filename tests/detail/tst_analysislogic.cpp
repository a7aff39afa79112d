// The account analysis without its window: the header above one account's
// lines and where the window stands.

#include "AnalysisLogic.h"

#include <QTest>

using namespace Analysis;

Q_DECLARE_METATYPE(MainWindowBox)

namespace {
QString blanks(int count)
{
    return QString(count, u' ');
}
} // namespace

class TestAnalysisLogic : public QObject
{
    Q_OBJECT

private slots:
    void detailHeader_data();
    void detailHeader();
    void windowGeometry_data();
    void windowGeometry();
};

void TestAnalysisLogic::detailHeader_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("income");
    QTest::addColumn<double>("expense");
    QTest::addColumn<QString>("expected");

    const QString head = QStringLiteral("   [자료 ");
    const QString title = QStringLiteral(" 건]   계정명 ☞  ");
    const QString amount = QStringLiteral("금액:");
    const QString won = QStringLiteral(" 원");

    // A Hangul syllable counts two bytes of the 80; the sign of the net
    // amount is dropped.
    QTest::newRow("Hangul title, more expense") << 4 << QStringLiteral("식비") << 5000.0 << 42000.0
                                                << head + "4" + title + QStringLiteral("식비") + blanks(76) + amount
                                                       + blanks(9) + "37,000" + won;
    QTest::newRow("mixed title") << 12 << QStringLiteral("ATM수수료") << 0.0 << 1500.0
                                 << head + "12" + title + QStringLiteral("ATM수수료") + blanks(71) + amount + blanks(10)
                                        + "1,500" + won;
    QTest::newRow("unknown title") << 1 << QString() << 500.0 << 0.0
                                   << head + "1" + title + blanks(80) + amount + blanks(12) + "500" + won;
    QTest::newRow("large amount") << 120 << QStringLiteral("급여") << 9876543210.0 << 0.0
                                  << head + "120" + title + QStringLiteral("급여") + blanks(76) + amount + blanks(2)
                                         + "9,876,543,210" + won;
    QTest::newRow("income equals expense") << 2 << QStringLiteral("용돈") << 1200.0 << 1200.0
                                           << head + "2" + title + QStringLiteral("용돈") + blanks(76) + amount
                                                  + blanks(14) + "0" + won;
}

void TestAnalysisLogic::detailHeader()
{
    QFETCH(int, lines);
    QFETCH(QString, name);
    QFETCH(double, income);
    QFETCH(double, expense);
    QFETCH(QString, expected);
    QCOMPARE(Analysis::detailHeader(lines, name, income, expense), expected);
}

void TestAnalysisLogic::windowGeometry_data()
{
    QTest::addColumn<MainWindowBox>("main");
    QTest::addColumn<QPoint>("panel");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("normal") << MainWindowBox{40, 100, 700, 970, false} << QPoint(0, 62) << QRect(103, 103, 966, 631);
    QTest::newRow("maximised") << MainWindowBox{0, 0, 1024, 1280, true} << QPoint(0, 62) << QRect(3, 63, 966, 664);
    QTest::newRow("panel off the corner") << MainWindowBox{-5, -8, 700, 970, false} << QPoint(7, 30)
                                          << QRect(2, 26, 966, 631);
}

void TestAnalysisLogic::windowGeometry()
{
    QFETCH(MainWindowBox, main);
    QFETCH(QPoint, panel);
    QFETCH(QRect, expected);
    QCOMPARE(Analysis::windowGeometry(main, panel), expected);
}


QTEST_APPLESS_MAIN(TestAnalysisLogic)
#include "tst_analysislogic.moc"
