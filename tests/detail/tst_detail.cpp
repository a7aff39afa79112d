// The account analysis on a fresh copy of the delivered database per test:
// the sums per account and their bars, the lines of one account, the keys
// of both grids, opening and releasing the window, and F1 per page.

#include "KoreanText.h"
#include "FontSubstitutions.h"
#include "AnalysisLogic.h"
#include "PlatformInfo.h"
#include "RecordingDialogs.h"
#include "RowModel.h"
#include "TempProgramFolder.h"
#include "Utilities.h"
#include "dMdul.h"
#include "uDetail.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <QToolButton>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(MainWindowBox)

namespace {

const QString kFrom = QStringLiteral("2009.03.01");
const QString kTo = QStringLiteral("2009.03.31");

struct Line {
    QString day;
    QString jpno;
    int code;
    double income;
    double expense;
    QString text;
};

QStringList texts(const RowModel &model, const QString &name, bool asShown = false)
{
    const int column = model.columnIndex(name);
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << (asShown ? model.displayText(row, column) : model.text(row, column));
    return result;
}

// The column titles a grid shows, left to right.
QStringList shownTitles(const QTableView *grid)
{
    QStringList result;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            result << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return result;
}

QList<double> barValues(const TAccountChart *chart)
{
    QList<double> result;
    const QList<QBarSet *> sets = chart->series()->barSets();
    for (const QBarSet *set : sets)
        for (int i = 0; i < set->count(); ++i)
            result << set->at(i);
    return result;
}

// The texts of the value axis's marks, as the axis writes them.
QStringList valueMarks(const TAccountChart *chart)
{
    const auto *axis = qobject_cast<QValueAxis *>(chart->chart()->axes(Qt::Vertical).value(0));
    if (!axis)
        return {};
    QStringList marks;
    const int count = axis->tickCount();
    for (int i = 0; i < count; ++i) {
        const double at = axis->min() + i * (axis->max() - axis->min()) / (count - 1);
        marks << QString::asprintf(axis->labelFormat().toLatin1().constData(), at);
    }
    return marks;
}

bool noRepeats(const QStringList &marks)
{
    return QSet<QString>(marks.begin(), marks.end()).size() == marks.size();
}

enum Grid { Accounts, Lines };

} // namespace

class TestDetail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sumsPerAccount();
    void detailOfOneAccount_data();
    void detailOfOneAccount();
    void emptySumsDetailDoesNothing();
    void emptyChartPlainAxis();
    void manyAccountsAllInTheLegend();
    void barNamesWholeOrNone_data();
    void barNamesWholeOrNone();
    void refusedDatabaseToldInKorean();
    void keys_data();
    void keys();
    void opensOverCentrePanelAndReleasesOnClose_data();
    void opensOverCentrePanelAndReleasesOnClose();
    void helpPerPage_data();
    void helpPerPage();

private:
    void insert(const QList<Line> &lines);
    // The window for the range, shown (which loads the sums) as the opener
    // would, but not modally.
    TfDetail *open(bool ascending = true);

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<TdMf> m_dataModule;
    QPointer<TfDetail> m_window;
};

void TestDetail::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->copyDeliveredDatabase());
    m_dialogs = std::make_unique<RecordingDialogs>();
    m_dataModule = std::make_unique<TdMf>();
    dMf = m_dataModule.get();
}

void TestDetail::cleanup()
{
    delete m_window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fDetail = nullptr;
    dMf = nullptr;
    m_dataModule.reset();
    m_dialogs.reset();
    qunsetenv("MAKER_PROBE_LOG");
    m_folder.reset();
}

void TestDetail::insert(const QList<Line> &lines)
{
    const QString sql = QStringLiteral("insert into ACNTBOOK (IDAY, JKYU, INMONY, OTMONY, SMMONY, JPNO, ETC, GCD2) "
                                       "values (:IDAY, :JKYU, :INMONY, :OTMONY, 0, :JPNO, '', :GCD2)");
    for (const Line &l : lines) {
        const WriteResult result = dMf->write(WriteKind::Insert, sql,
                                              {{QStringLiteral("IDAY"), l.day},
                                               {QStringLiteral("JKYU"), l.text},
                                               {QStringLiteral("INMONY"), l.income},
                                               {QStringLiteral("OTMONY"), l.expense},
                                               {QStringLiteral("JPNO"), l.jpno},
                                               {QStringLiteral("GCD2"), l.code}});
        QVERIFY(result.ok);
    }
}

TfDetail *TestDetail::open(bool ascending)
{
    auto *window = new TfDetail({kFrom, kTo, ascending});
    fDetail = window;
    m_window = window;
    window->show();
    return window;
}

void TestDetail::sumsPerAccount()
{
    insert({
        {"2009.03.05", "090305090000A", 1, 2000000, 0, "월급"},
        {"2009.03.20", "090320090000A", 1, 500000, 0, "상여"},
        {"2009.03.02", "090302090000A", 5, 0, 30000, "장보기"},
        {"2009.03.03", "090303090000A", 5, 5000, 0, "환불"},
        {"2009.03.10", "090310090000A", 9, 0, 0, "영수증"}, // nothing but zero amounts
        {"2009.03.11", "090311090000A", 11, 1200, 1200, "교통카드"},
        {"2009.03.12", "090312090000A", 77, 0, 700, "제목 없는 코드"},
        {"2009.03.13", "090313090000A", 999, 0, 50, "예약 코드"},
        {"2009.04.01", "090401090000A", 5, 0, 99, "다음 달"},
        {"2009.02.28", "090228090000A", 9, 0, 10, "지난 달"},
    });
    TfDetail *w = open();
    const RowModel &sums = *w->qHAntSum;

    // One row per account with an amount in the range, by code; codes
    // without a title (77, and the reserved 999) have an empty name.
    QCOMPARE(texts(sums, "GCD2"), (QStringList{"1", "5", "11", "77", "999"}));
    QCOMPARE(texts(sums, "GNAME"), (QStringList{"급여", "식비", "교통비", "", ""}));
    QCOMPARE(texts(sums, "INMONY", true), (QStringList{"2,500,000", "5,000", "1,200", "", ""}));
    QCOMPARE(texts(sums, "OTMONY", true), (QStringList{"", "30,000", "1,200", "700", "50"}));
    QCOMPARE(shownTitles(w->AuntGrd), (QStringList{"계 정 내 용", "수    입", "지    출"}));
    QCOMPARE(sums.currentRow(), 0);

    // One bar per row in the same order, the net amount without its sign.
    QCOMPARE(w->gChart->series()->barSets().size(), 1);
    QCOMPARE(barValues(w->gChart), (QList<double>{2500000, 25000, 0, 700, 50}));
    QCOMPARE(w->gChart->labels(), (QStringList{"급여", "식비", "교통비", "", ""}));
    // The two empty labels still get a category each.
    const auto *axis = qobject_cast<QBarCategoryAxis *>(w->gChart->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->count(), 5);
    const QList<QPair<QString, QString>> legend = {
        {"급여", "2,500,000"}, {"식비", "25,000"}, {"교통비", "0"}, {"", "700"}, {"", "50"}};
    QCOMPARE(w->gChart->legendEntries(), legend);
    // The legend stands beside the plot, not over its bars.
    const QRectF plot = w->gChart->chart()->plotArea();
    const QRectF legendBox = w->gChart->legendRect();
    QVERIFY(!legendBox.isEmpty());
    QVERIFY2(plot.right() < legendBox.left(), qPrintable(QStringLiteral("plot ends at %1, legend starts at %2")
                                                             .arg(plot.right())
                                                             .arg(legendBox.left())));
    QCOMPARE(w->gChart->titleText(), QStringLiteral("계정과목별자료집계"));
    // Few bars: each name stands under its bar; marks that differ.
    QVERIFY(w->gChart->barLabelsShown());
    QVERIFY2(noRepeats(valueMarks(w->gChart)), qPrintable(valueMarks(w->gChart).join(u' ')));

    QCOMPARE(w->nPage->currentIndex(), 0);
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestDetail::detailOfOneAccount_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("marks");

    // Within a date the keys decide: "...010000P" sorts before "...090000A".
    QTest::newRow("ascending") << true << QStringList{"반찬", "장보기", "환불", "영수증만"}
                               << QStringList{"▼", "▼", "△", "▼"};
    QTest::newRow("descending") << false << QStringList{"영수증만", "환불", "장보기", "반찬"}
                                << QStringList{"▼", "△", "▼", "▼"};
}

void TestDetail::detailOfOneAccount()
{
    QFETCH(bool, ascending);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, marks);

    insert({
        {"2009.03.02", "090302090000A", 5, 0, 30000, "장보기"},
        {"2009.03.02", "090302010000P", 5, 0, 12000, "반찬"},
        {"2009.03.15", "090315090000A", 5, 5000, 0, "환불"},
        {"2009.03.20", "090320090000A", 5, 0, 0, "영수증만"},
        {"2009.03.05", "090305090000A", 1, 2000000, 0, "월급"},
        {"2009.04.01", "090401090000A", 5, 0, 99, "다음 달"},
    });
    TfDetail *w = open(ascending);
    QCOMPARE(texts(*w->qHAntSum, "GCD2"), (QStringList{"1", "5"}));

    // The account picked in the grid is the one whose lines show.
    w->AuntGrd->setCurrentIndex(w->qHAntSum->index(1, 0));
    w->gDetail->click();

    QCOMPARE(w->nPage->currentIndex(), 1);
    QVERIFY(!w->AuntGrd->isEnabled());
    QCOMPARE(texts(*w->qDetail, "JKYU"), lines);
    QCOMPARE(texts(*w->qDetail, "mTg"), marks);
    QCOMPARE(w->nPnel->text(), Analysis::detailHeader(4, QStringLiteral("식비"), 5000, 42000));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestDetail::emptySumsDetailDoesNothing()
{
    // Lines in the range, but none with an amount: the grid stays empty.
    insert({{"2009.03.10", "090310090000A", 9, 0, 0, "영수증"}});
    TfDetail *w = open();
    QCOMPARE(w->qHAntSum->rowCount(), 0);
    QVERIFY(barValues(w->gChart).isEmpty());

    w->gDetail->click();
    QTest::keyClick(w->AuntGrd, Qt::Key_Return);
    w->gDetailClick();

    QCOMPARE(w->nPage->currentIndex(), 0);
    QVERIFY(w->AuntGrd->isEnabled());
    QVERIFY(!w->qDetail->isOpen());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestDetail::emptyChartPlainAxis()
{
    TfDetail *w = open();
    QVERIFY(barValues(w->gChart).isEmpty());
    QCOMPARE(valueMarks(w->gChart), (QStringList{"0", "1"}));
    QVERIFY(w->gChart->legend()->isHidden());
}

void TestDetail::manyAccountsAllInTheLegend()
{
    // 48 titled accounts with a line each in the range.
    QList<Line> lines;
    QStringList names;
    for (int i = 0; i < 48; ++i) {
        const int code = 100 + i;
        names << QStringLiteral("계정과목%1").arg(i + 1);
        QVERIFY(dMf->write(WriteKind::Insert,
                           QStringLiteral("insert into ACCOUNT (CD1, CD2, GNAME, ODER) values (1, :CD2, :GNAME, :CD2)"),
                           {{QStringLiteral("CD2"), code}, {QStringLiteral("GNAME"), names.last()}})
                    .ok);
        lines.append({QStringLiteral("2009.03.%1").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                      QStringLiteral("K%1").arg(i), code, 0, 1000.0 * (i + 1), QStringLiteral("지출")});
    }
    insert(lines);
    TfDetail *w = open();
    // As the opener sizes it over a main window of the program's size.
    w->resize(966, 631 - PlatformInfo::captionHeight());
    QCoreApplication::processEvents();

    // Every account in the legend, with its value, in the bars' order.
    const QList<QPair<QString, QString>> entries = w->gChart->legendEntries();
    QCOMPARE(entries.size(), 48);
    for (int i = 0; i < 48; ++i)
        QCOMPARE(entries[i], (QPair<QString, QString>(names[i], QLocale().toString(1000 * (i + 1)))));

    // The legend stays inside the chart beside the plot; what its height
    // cannot hold is reached by scrolling, and no line is cut short.
    QTreeWidget *legend = w->gChart->legend();
    QVERIFY(legend->isVisible());
    QVERIFY(legend->geometry().bottom() < w->gChart->height());
    QVERIFY(w->gChart->chart()->plotArea().right() < w->gChart->legendRect().left());
    QVERIFY(legend->verticalScrollBar()->maximum() > 0);
    QVERIFY(legend->header()->length() <= legend->viewport()->width());
    QTreeWidgetItem *last = legend->topLevelItem(47);
    legend->scrollToItem(last);
    QVERIFY(legend->viewport()->rect().contains(legend->visualItemRect(last)));
    const QFontMetrics metrics(legend->font());
    QVERIFY(legend->columnWidth(0) >= metrics.horizontalAdvance(names.last()));

    // Names that would be cut under their narrow bars are left to the legend.
    QVERIFY(!w->gChart->barLabelsShown());
    QVERIFY(noRepeats(valueMarks(w->gChart)));
}

void TestDetail::barNamesWholeOrNone_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<bool>("namesShown");

    QTest::newRow("4") << 4 << true;
    QTest::newRow("12") << 12 << true;
    QTest::newRow("20") << 20 << true;
    QTest::newRow("28") << 28 << false;
    QTest::newRow("48") << 48 << false;
}

void TestDetail::barNamesWholeOrNone()
{
    QFETCH(int, bars);
    QFETCH(bool, namesShown);
    installFontSubstitutions();

    // Names up to the longest a title takes (20 bytes), some repeated.
    const QStringList pool = {QStringLiteral("식비"), QStringLiteral("차량유지비"), QStringLiteral("경조사비"),
                              QStringLiteral("아이들학원교육비지출"), QStringLiteral("문화생활"), QString()};
    TAccountChart chart;
    chart.resize(966 - 297, 631 - 22 - 22); // as the analysis window holds it
    chart.show();
    QStringList names;
    for (int i = 0; i < bars; ++i) {
        names << pool[i % pool.size()];
        chart.addBar(1000.0 * (i + 1), names.last());
    }
    QCoreApplication::processEvents();
    QCOMPARE(chart.barLabelsShown(), namesShown);

    // The axis's name labels as drawn: whole names, each clear of the next
    // and inside the chart, or none at all; nothing anywhere cut to a mark.
    QList<QRectF> shown;
    const QRectF inside = chart.chart()->sceneBoundingRect();
    for (QGraphicsItem *item : chart.scene()->items(Qt::AscendingOrder)) {
        const auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || !text->parentItem() || !text->parentItem()->isVisible())
            continue;
        const QString plain = text->toPlainText().remove(QChar(0x200B));
        QVERIFY2(!plain.contains(QChar(0x2026)) && !plain.contains(QStringLiteral("...")), qPrintable(plain));
        if (!plain.isEmpty() && names.contains(plain)) {
            shown << text->sceneBoundingRect();
            QVERIFY2(inside.contains(shown.last()), qPrintable(plain));
        }
    }
    const int named = int(bars - names.count(QString()));
    QCOMPARE(shown.size(), namesShown ? named : 0);
    std::sort(shown.begin(), shown.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY(shown[i - 1].right() <= shown[i].left());
    // The legend names every bar all the same.
    QCOMPARE(chart.legendEntries().size(), bars);
}

void TestDetail::refusedDatabaseToldInKorean()
{
    // A login the database knows nothing of: the engine refuses the sums
    // in its own words.
    WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("Database"), QStringLiteral("User"),
                QStringLiteral("NOBODY"));
    TfDetail *w = open();
    QVERIFY(barValues(w->gChart).isEmpty());
    const QStringList texts = m_dialogs->texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(QStringLiteral("분석 자료를 읽을 수 없습니다.")), qPrintable(texts[0]));
    QVERIFY2(hasNoEnglishWord(texts[0]), qPrintable(texts[0]));
}

void TestDetail::keys_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<int>("page");

    QTest::newRow("Enter on the accounts") << 0 << int(Accounts) << int(Qt::Key_Return) << true << 1;
    QTest::newRow("keypad Enter on the accounts") << 0 << int(Accounts) << int(Qt::Key_Enter) << true << 1;
    QTest::newRow("Esc on the accounts") << 0 << int(Accounts) << int(Qt::Key_Escape) << false << 0;
    QTest::newRow("Insert on the accounts") << 0 << int(Accounts) << int(Qt::Key_Insert) << true << 0;
    QTest::newRow("Esc on the accounts behind the lines") << 1 << int(Accounts) << int(Qt::Key_Escape) << true << 1;
    QTest::newRow("Esc on the lines") << 1 << int(Lines) << int(Qt::Key_Escape) << true << 0;
    QTest::newRow("Enter on the lines") << 1 << int(Lines) << int(Qt::Key_Return) << true << 1;
    QTest::newRow("Insert on the lines") << 1 << int(Lines) << int(Qt::Key_Insert) << true << 1;
}

void TestDetail::keys()
{
    QFETCH(int, startPage);
    QFETCH(int, grid);
    QFETCH(int, key);
    QFETCH(bool, staysOpen);
    QFETCH(int, page);

    insert({{"2009.03.02", "090302090000A", 5, 0, 30000, "장보기"}});
    TfDetail *w = open();
    if (startPage == 1)
        w->gDetailClick();
    QCOMPARE(w->nPage->currentIndex(), startPage);

    QTest::keyClick(grid == Accounts ? w->AuntGrd : w->DetailGrid, Qt::Key(key));

    if (!staysOpen) {
        QCOMPARE(fDetail, nullptr);
        QVERIFY(!w->isVisible());
        QTRY_VERIFY(m_window.isNull());
        return;
    }
    QCOMPARE(fDetail, w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->nPage->currentIndex(), page);
    QCOMPARE(w->AuntGrd->isEnabled(), page == 0);
    QCOMPARE(w->qDetail->isOpen(), page == 1);
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestDetail::opensOverCentrePanelAndReleasesOnClose_data()
{
    QTest::addColumn<MainWindowBox>("main");
    QTest::addColumn<QRect>("expected");

    const int caption = PlatformInfo::captionHeight();
    QTest::newRow("normal") << MainWindowBox{40, 100, 700, 970, false} << QRect(103, 103, 966, 631 - caption);
    QTest::newRow("maximised") << MainWindowBox{0, 0, 1024, 1280, true} << QRect(3, 63, 966, 664 - caption);
}

void TestDetail::opensOverCentrePanelAndReleasesOnClose()
{
    QFETCH(MainWindowBox, main);
    QFETCH(QRect, expected);

    insert({{"2009.03.02", "090302090000A", 5, 0, 30000, "장보기"},
            {"2009.03.05", "090305090000A", 1, 2000000, 0, "월급"}});

    struct Seen {
        bool shown = false;
        bool modal = false;
        QRect geometry;
        QString title;
        int bars = -1;
        int exitLeft = -1;
        int chartExitLeft = -1;
        int detailExitLeft = -1;
        int detailGridWidth = -1;
    } seen;
    QPointer<TfDetail> window;
    QTimer::singleShot(0, this, [&] {
        window = fDetail;
        if (!window)
            return;
        seen.shown = true;
        seen.modal = QApplication::activeModalWidget() == window;
        seen.geometry = window->geometry();
        seen.title = window->TopTitle->text();
        seen.bars = int(barValues(window->gChart).size());
        seen.exitLeft = window->mExit0->x();
        seen.chartExitLeft = window->ExitBtn0->x();
        seen.detailExitLeft = window->ExitBtn1->x();
        seen.detailGridWidth = window->DetailGrid->width();
        window->mExit0->click();
        if (window && window->isVisible())
            window->reject(); // never leave the test waiting in the modal loop
    });
    ShowAccountAnalysis({kFrom, kTo, true}, main, QPoint(0, 62), nullptr);

    QVERIFY(seen.shown);
    QVERIFY(seen.modal);
    QCOMPARE(seen.geometry, expected);
    QCOMPARE(seen.title, QStringLiteral("      계 정 과 목 내 용 분 석"));
    QCOMPARE(seen.bars, 2);
    // Close button at the right edge; the page buttons at the right of their page.
    QCOMPARE(seen.exitLeft, 966 - 26);
    QCOMPARE(seen.chartExitLeft, 966 - 297 - 37);
    QCOMPARE(seen.detailExitLeft, 966 - 297 - 37);
    QCOMPARE(seen.detailGridWidth, 966 - 297 - 1);

    // Closed by its button: released once, fDetail cleared by the close.
    QCOMPARE(fDetail, nullptr);
    QTRY_VERIFY(window.isNull());
}

void TestDetail::helpPerPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("helpPage");
    QTest::newRow("chart") << 0 << QByteArray("/help/pelvaro/pelvadetala.htm");
    QTest::newRow("lines") << 1 << QByteArray("/help/pelvaro/pelvadetalb.htm");
}

void TestDetail::helpPerPage()
{
    QFETCH(int, page);
    QFETCH(QByteArray, helpPage);

    // The recording library stands in for the web-page window.
    QVERIFY(QFile::copy(QStringLiteral(MAKER_PROBE_DIR "probe_recorder.so"), m_folder->file(QStringLiteral("Newsflap.so"))));
    const QString log = m_folder->file(QStringLiteral("probe.log"));
    qputenv("MAKER_PROBE_LOG", QFile::encodeName(log));

    insert({{"2009.03.02", "090302090000A", 5, 0, 30000, "장보기"}});
    TfDetail *w = open();
    if (page == 1)
        w->gDetailClick();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_F1);

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> calls;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("webnote "))
            calls << line;
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls.first().endsWith(helpPage), calls.first().constData());
    QVERIFY(m_dialogs->shown.isEmpty());
}

QTEST_MAIN(TestDetail)
#include "tst_detail.moc"
