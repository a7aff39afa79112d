// The list window's ledger page on a database: docking and closing, the
// default range, the filters and orders, gauges and balance, the
// running-balance recalculation, delete and the keys of the grid.

#include "KoreanText.h"
#include "LedgerFixture.h"

#include "BalanceWriter.h"

#include "DateUnit.h"
#include "FontSubstitutions.h"
#include "LedgerLogic.h"
#include "MaskEdit.h"
#include "Splash.h"
#include "TGauge.h"
#include "TNavigator.h"
#include "TrundLib.h"
#include "Utilities.h"
#include "SharedKeys.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QStyle>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include <atomic>

using namespace Ledger;

Q_DECLARE_METATYPE(LedgerLine)

namespace {

QString monthText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy.MM"));
}

bool waitWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TSprSfm *>(w) && w->isVisible())
            return true;
    }
    return false;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// What the ledger page shows: every field of every line (NULL apart from
// empty), the line stood on, the range, the gauges and the balance.
struct PageView {
    QStringList lines;
    int current = -1;
    QStringList rest;
};

PageView pageView(const TfSubunt &w)
{
    PageView view;
    const RowModel &list = *w.THAcunt;
    for (int row = 0; row < list.rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < list.columnCount(); ++column) {
            const QVariant value = list.value(row, column);
            fields << (value.isNull() ? QStringLiteral("<null>")
                       : value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                             : value.toString());
        }
        view.lines << fields.join(u'|');
    }
    view.current = list.currentRow();
    view.rest << w.fAday->maskedText() << w.eAday->maskedText() << w.JanMny->text();
    for (const TGauge *gauge : {w.Gauge1, w.Gauge2})
        view.rest << QString::number(gauge->maxValue()) << QString::number(gauge->progress());
    return view;
}

const QString kInsertLine = QStringLiteral(
    "insert into AcntBook (IDAY,JKYU,InMony, OtMony,smMony,JPNO,ETC,GCD2) Values "
    "(:IDAY,:JKYU, :InMony,:OtMony,:smMony,:JPNO,:ETC,:GCD2)");
const QString kUpdateLine = QStringLiteral(
    "Update AcntBook Set IDAY =:IDAY, JKYU =:JKYU, InMony =:InMony, OtMony =:OtMony, smMony =:smMony, "
    "JPNO =:JPNO, ETC =:ETC, GCD2 =:GCD2 where JPNO=:KeyA");

// A line saved as the entry dialog saves it: the range widened to its
// date, the list on the saved line.
void saveLine(TfSubunt &w, WriteKind kind, const LedgerLine &line)
{
    KeyB = line.jpno;
    SqlValues values{{QStringLiteral("IDAY"), line.iday}, {QStringLiteral("JKYU"), line.text},
                     {QStringLiteral("InMony"), line.income}, {QStringLiteral("OtMony"), line.expense},
                     {QStringLiteral("smMony"), 0.0}, {QStringLiteral("JPNO"), line.jpno},
                     {QStringLiteral("ETC"), line.etc}, {QStringLiteral("GCD2"), line.code}};
    if (kind == WriteKind::Update) {
        KeyA = line.jpno;
        values = SqlParams{{QStringLiteral("IDAY"), line.iday}, {QStringLiteral("JKYU"), line.text},
                           {QStringLiteral("InMony"), line.income}, {QStringLiteral("OtMony"), line.expense},
                           {QStringLiteral("smMony"), 0.0}, {QStringLiteral("JPNO"), line.jpno},
                           {QStringLiteral("ETC"), line.etc}, {QStringLiteral("GCD2"), line.code},
                           {QStringLiteral("KeyA"), line.jpno}};
    }
    const DateRange range{MinDotDate(w.fAday->maskedText(), line.iday), MaxDotDate(w.eAday->maskedText(), line.iday)};
    QVERIFY(w.writeAndRecalculate(kind, kind == WriteKind::Insert ? kInsertLine : kUpdateLine, values, range, KeyB).ok);
    LocateInClientData(*w.THAcunt, QStringLiteral("JPNO"), KeyB);
}

} // namespace

class TestLedgerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void docksOnceAndClosesBack();
    void defaultRangeOnFirstShow_data();
    void defaultRangeOnFirstShow();
    void gaugesAndBalance();
    void filters_data();
    void filters();
    void orderAndInvalidRange();
    void gridAndCursorMoveTogether();
    void amountsAndHeadingsShowWhole_data();
    void amountsAndHeadingsShowWhole();
    void balanceShowsWhole_data();
    void balanceShowsWhole();

    void recalculationFollowsTheRule();
    void recalculationFailureChangesNothing();
    void recalculationRoundsAsTheRule();
    void recalculationWritesOnlyChangedLines();
    void recalculationWritesEveryLineOnce_data();
    void recalculationWritesEveryLineOnce();
    void emptyStoredBalanceIsWritten_data();
    void emptyStoredBalanceIsWritten();
    void openingNotExactInBinary_data();
    void openingNotExactInBinary();
    void waitWindowGoneWhenReloadFails();
    void windowsPaintWhileWriting();

    void listAfterWriteIsAsLoaded_data();
    void listAfterWriteIsAsLoaded();
    void heldLinesAreNotReadAgain();
    void formerVersionsCollectedWhileIdle();

    void deleteStandsOnNeighbour_data();
    void deleteStandsOnNeighbour();
    void deleteAnsweredNoChangesNothing();
    void emptyListAsksNothing();
    void newLineRefusedWithoutTitles();

    void badRangeDateKeepsFocus();
    void enterInStartDateReloadsAndMovesOn();
    void gridKeys_data();
    void gridKeys();
    void tabOrderAndFocusShown();
    void refusedDatabaseToldInKorean();
    void otherFailuresToldAsTheyAre_data();
    void otherFailuresToldAsTheyAre();

private:
    // Every line the engine rewrites leaves its key in WRITTEN_LINES.
    bool logWrittenLines()
    {
        return m_fx->exec(QStringLiteral("create table WRITTEN_LINES (JPNO varchar(13))"))
            && m_fx->exec(QStringLiteral("create trigger ACNTBOOK_LOG for ACNTBOOK after update as begin "
                                         "insert into WRITTEN_LINES values (old.JPNO); end"));
    }

    std::unique_ptr<LedgerFixture> m_fx;
};

void TestLedgerWindow::initTestCase()
{
    // The program's fonts: what the widths are measured in.
    installFontSubstitutions();
}

void TestLedgerWindow::init()
{
    m_fx = std::make_unique<LedgerFixture>();
    QVERIFY(m_fx->ready());
}

void TestLedgerWindow::cleanup()
{
    m_fx.reset();
}

void TestLedgerWindow::docksOnceAndClosesBack()
{
    TfSubunt *window = m_fx->openLedger();
    QVERIFY(window);
    QCOMPARE(window->parentWidget(), fmain->PnlCenter);
    QCOMPARE(window->geometry(), fmain->PnlCenter->rect());
    QVERIFY(!fmain->QuitBtn->isEnabled());
    QVERIFY(fmain->UserBtn->isHidden());
    QVERIFY(fmain->hAddrBtn->autoRaise());
    QCOMPARE(window->nPage->currentIndex(), 0);

    // It keeps filling the centre panel.
    fmain->resize(1100, 800);
    QCOMPARE(window->geometry(), fmain->PnlCenter->rect());
    QCOMPARE(window->ExitBtn0->x(), window->width() - 37);
    QCOMPARE(window->Gauge1->height(), window->AuntList->height());

    hAcuntBtnClick();
    QCOMPARE(fSubunt, window);
    QCOMPARE(fmain->PnlCenter->findChildren<TfSubunt *>().size(), 1);

    fmain->msgBar->setPanelText(0, QStringLiteral("주소록"));
    // Closing with a malformed date in the focused range edit is no exit
    // from it.
    fmain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmain));
    window->fAday->setFocus();
    window->fAday->setMaskedText(QStringLiteral("2010.1 .01"));
    QPointer<TfSubunt> closed = window;
    window->ExitBtn0Click();
    QVERIFY(!fSubunt);
    QVERIFY(fmain->QuitBtn->isEnabled());
    QVERIFY(!fmain->UserBtn->isHidden());
    QVERIFY(!fmain->hAcuntBtn->autoRaise());
    QVERIFY(!fmain->hAddrBtn->autoRaise());
    QCOMPARE(fmain->msgBar->panelText(0), QStringLiteral("가계부"));
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QVERIFY(closed); // released only once the close has been handled
    QTRY_VERIFY(!closed);

    // A new one can be opened again.
    hAcuntBtnClick();
    QVERIFY(fSubunt);
}

void TestLedgerWindow::defaultRangeOnFirstShow_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("from");

    const QDate today = QDate::currentDate();
    const QDate earlier = today.addMonths(-2);
    const QString thisMonth = monthText(today) + QStringLiteral(".01");
    QTest::newRow("empty ledger") << QStringList{} << thisMonth;
    QTest::newRow("latest line in an earlier month")
        << QStringList{monthText(earlier.addYears(-1)) + QStringLiteral(".03"), monthText(earlier) + QStringLiteral(".15")}
        << monthText(earlier) + QStringLiteral(".01");
    QTest::newRow("latest month 13") << QStringList{QStringLiteral("2009.01.01"), QStringLiteral("2999.13.01")} << thisMonth;
    QTest::newRow("latest month no number") << QStringList{QStringLiteral("2999.1 .01")} << thisMonth;
}

void TestLedgerWindow::defaultRangeOnFirstShow()
{
    QFETCH(QStringList, dates);
    QList<LedgerLine> lines;
    for (int i = 0; i < dates.size(); ++i)
        lines.append({dates[i], QStringLiteral("K%1").arg(i), 0, 1000});
    QVERIFY(m_fx->insert(lines));

    TfSubunt *w = m_fx->openLedger();
    QTEST(w->fAday->maskedText(), "from");
    QCOMPARE(w->eAday->maskedText(), MonthEndText(monthText(QDate::currentDate())));
    QCOMPARE(EditMode, 0);
    QCOMPARE(w->AntGbn->currentIndex(), 0);
    QVERIFY(w->IndexB->isChecked());
    // The delivered titles, in display order, the first one selected.
    QCOMPARE(w->AuntList->count(), 25);
    QCOMPARE(w->AuntList->item(0)->text(), QStringLiteral("급여"));
    QCOMPARE(w->AuntList->currentRow(), 0);
    QVERIFY(m_fx->boxes().shown.isEmpty());

    // The range stays as typed on later reloads.
    w->fAday->setMaskedText(QStringLiteral("2001.01.01"));
    w->IndexA->click();
    QCOMPARE(w->fAday->maskedText(), QStringLiteral("2001.01.01"));
}

void TestLedgerWindow::gaugesAndBalance()
{
    TfSubunt *w = m_fx->openLedger();
    // Empty ledger: nothing to show, no share of nothing.
    QVERIFY(w->THAcunt->isOpen());
    QCOMPARE(w->THAcunt->rowCount(), 0);
    QCOMPARE(w->Gauge1->maxValue(), 0);
    QCOMPARE(w->Gauge1->percentDone(), 0);
    QCOMPARE(w->JanMny->text(), FormatMoney(15, 0));

    QVERIFY(m_fx->insert({{"2010.01.05", "A", 600000000, 0, 1},
                          {"2010.01.06", "B", 0, 399999998, 5},
                          {"2010.01.07", "R", 0, 1, 999},
                          {"2009.12.31", "O", 5000, 0, 1}}));
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->LoadLedgerList();

    // The sums take every account of the range, the reserved one too.
    QCOMPARE(w->Gauge1->maxValue(), 999999999);
    QCOMPARE(w->Gauge2->maxValue(), 999999999);
    QCOMPARE(w->Gauge1->progress(), 600000000);
    QCOMPARE(w->Gauge2->progress(), 399999999);
    QCOMPARE(w->Gauge1->percentDone(), 60);
    QCOMPARE(w->JanMny->text(), FormatMoney(15, ToCurrency(600000000.0 - 399999999.0 + 5000.0)));

    // Descending by default; the marks and the amount format in the grid.
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"B", "A"}));
    const int mark = w->THAcunt->columnIndex(QStringLiteral("mTg"));
    const int income = w->THAcunt->columnIndex(QStringLiteral("INMONY"));
    QCOMPARE(w->THAcunt->data(w->THAcunt->index(0, mark)).toString(), QStringLiteral("▼"));
    QCOMPARE(w->THAcunt->data(w->THAcunt->index(1, mark)).toString(), QStringLiteral("△"));
    QCOMPARE(w->THAcunt->data(w->THAcunt->index(1, income)).toString(), QStringLiteral("600,000,000"));
    QCOMPARE(w->THAcunt->data(w->THAcunt->index(0, income)).toString(), QString());
    QCOMPARE(w->THAcunt->text(1, QStringLiteral("GNAME")), QStringLiteral("급여"));

    // A valid range without lines: 0 of 0, the whole balance as before.
    w->fAday->setMaskedText(QStringLiteral("2011.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2011.01.31"));
    w->LoadLedgerList();
    QCOMPARE(w->THAcunt->rowCount(), 0);
    QCOMPARE(w->Gauge1->maxValue(), 0);
    QCOMPARE(w->Gauge2->progress(), 0);
    QCOMPARE(w->JanMny->text(), FormatMoney(15, ToCurrency(600000000.0 - 399999999.0 + 5000.0)));
}

void TestLedgerWindow::filters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("전체 leaves out 999") << 0 << QStringList{"IN", "OUT", "BOTH0"};
    QTest::newRow("수입 keeps 999") << 1 << QStringList{"IN", "R-IN"};
    QTest::newRow("지출 keeps 999") << 2 << QStringList{"OUT", "R-OUT"};
    QTest::newRow("수정: malformed dates of any date and account")
        << 3 << QStringList{"M13", "D32", "BLANKY", "NODOT5", "NODOT8", "BLANKD", "EMPTY"};
}

void TestLedgerWindow::filters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, keys);
    QVERIFY(m_fx->insert({{"2010.01.05", "IN", 1000, 0},
                          {"2010.01.06", "OUT", 0, 500},
                          {"2010.01.07", "BOTH0", 0, 0},
                          {"2010.01.08", "R-IN", 70, 0, 999},
                          {"2010.01.09", "R-OUT", 0, 80, 999},
                          {"2011.05.01", "LATER", 10, 0},
                          {"2010.13.01", "M13", 0, 1},
                          {"2010.01.32", "D32", 0, 1, 999},
                          {"201 .01.01", "BLANKY", 0, 1},
                          {"2010-01.01", "NODOT5", 0, 1},
                          {"2010.01-01", "NODOT8", 0, 1},
                          {"2010.01.0 ", "BLANKD", 0, 1},
                          {"    .  .  ", "EMPTY", 0, 1}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->AntGbn->setCurrentIndex(filter);
    w->AntGbnChange();
    QCOMPARE(sorted(LedgerFixture::listedKeys(*w->THAcunt)), sorted(keys));
}

void TestLedgerWindow::orderAndInvalidRange()
{
    // Lines of one day follow their keys.
    QVERIFY(m_fx->insert({{"2010.01.05", "100105020000P", 10, 0},
                          {"2010.01.05", "100105090000A", 20, 0},
                          {"2010.01.04", "X", 0, 30},
                          {"2010.01.06", "R", 0, 40, 999}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->IndexA->click();
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"X", "100105020000P", "100105090000A"}));
    w->IndexB->click();
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"100105090000A", "100105020000P", "X"}));

    // End before start: every line but 999 whatever the filter, and the
    // sums of a range that holds nothing.
    w->fAday->setMaskedText(QStringLiteral("2010.02.01"));
    w->AntGbn->setCurrentIndex(FilterIncome);
    w->AntGbnChange();
    QCOMPARE(w->THAcunt->rowCount(), 3);
    QCOMPARE(w->Gauge1->maxValue(), 0);
    QCOMPARE(w->Gauge2->maxValue(), 0);
}

void TestLedgerWindow::gridAndCursorMoveTogether()
{
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 1, 0}, {"2010.01.02", "B", 2, 0}, {"2010.01.03", "C", 3, 0}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->IndexA->click();
    QCOMPARE(w->GrdhAunt->currentIndex().row(), 0);

    w->THAcunt->setCurrentRow(2);
    QCOMPARE(w->GrdhAunt->currentIndex().row(), 2);
    QVERIFY(w->GrdhAunt->selectionModel()->isRowSelected(2, {}));

    w->GrdhAunt->setCurrentIndex(w->THAcunt->index(1, 0));
    QCOMPARE(w->THAcunt->currentRow(), 1);

    w->NaviAunt->click(TNavigator::First);
    QCOMPARE(w->GrdhAunt->currentIndex().row(), 0);
    QVERIFY(!w->NaviAunt->button(TNavigator::Prior)->isEnabled());
    w->NaviAunt->click(TNavigator::Last);
    QCOMPARE(LedgerFixture::currentKey(*w->THAcunt), QStringLiteral("C"));
    QVERIFY(!w->NaviAunt->button(TNavigator::Next)->isEnabled());
    QVERIFY(w->NaviAunt->button(TNavigator::First)->isEnabled());
}

void TestLedgerWindow::amountsAndHeadingsShowWhole_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<QList<LedgerLine>>("lines");
    QTest::addColumn<bool>("designedDescription");

    // A household's month: amounts of up to seven digits, a running
    // balance of eight.
    const QList<LedgerLine> ordinary = {{"2010.01.02", "A", 9500000, 0, 1},
                                        {"2010.01.05", "B", 2850000, 0, 1},
                                        {"2010.01.06", "C", 0, 86500, 5},
                                        {"2010.01.07", "D", 0, 1240000, 8}};
    // Twelve digits, and a balance that runs below zero.
    const QList<LedgerLine> large = {{"2010.01.05", "A", 12345678901.0, 0, 1},
                                     {"2010.01.06", "B", 0, 999999999999.0, 5}};
    QTest::newRow("ordinary, as the program sizes it") << QSize(970, 700) << ordinary << true;
    QTest::newRow("large, as the program sizes it") << QSize(970, 700) << large << false;
    QTest::newRow("large, maximised") << QSize(1280, 900) << large << true;
}

void TestLedgerWindow::amountsAndHeadingsShowWhole()
{
    QFETCH(QSize, mainSize);
    QFETCH(QList<LedgerLine>, lines);
    QFETCH(bool, designedDescription);
    QVERIFY(m_fx->insert(lines));
    TfSubunt *w = m_fx->openLedger();
    fmain->resize(mainSize);
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->rCalBtnClick(); // fills the running balances, then reloads
    QCOMPARE(w->THAcunt->rowCount(), lines.size());

    // Every amount whole: its text and the item view's margins beside it.
    const QTableView *grid = w->GrdhAunt;
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (const char *amount : {"INMONY", "OTMONY", "SMMONY"}) {
        const int column = w->THAcunt->columnIndex(QString::fromLatin1(amount));
        int needed = 0;
        for (int row = 0; row < w->THAcunt->rowCount(); ++row) {
            const QString text = w->THAcunt->data(w->THAcunt->index(row, column)).toString();
            needed = std::max(needed, grid->fontMetrics().horizontalAdvance(text) + margins);
        }
        QVERIFY2(grid->columnWidth(column) >= std::max(70, needed), amount);
    }

    // Every column inside the grid's view, the grid and the account panel
    // with its headings inside the window.
    QVERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());
    QVERIFY(grid->horizontalScrollBar()->maximum() == 0);
    QVERIFY(w->Heade->length() <= w->Heade->width());
    QCOMPARE(w->Panlright0->x(), grid->geometry().right() + 1);
    QVERIFY(w->Panlright0->geometry().right() < w->width());
    QVERIFY(w->Gauge2->geometry().right() < w->Panlright0->width());
    // The description gives up room only to amounts that need it.
    const int description = grid->columnWidth(w->THAcunt->columnIndex(QStringLiteral("JKYU")));
    QCOMPARE(description == 280, designedDescription);
}

void TestLedgerWindow::balanceShowsWhole_data()
{
    QTest::addColumn<bool>("vista");
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<double>("income");
    QTest::addColumn<double>("expense");

    const QSize narrowest(1, 1); // the window keeps its smallest size
    const struct {
        const char *name;
        bool vista; // fixed size, the exit button further in
        QSize size;
    } sizes[] = {{"as the program sizes it", false, QSize(970, 700)},
                 {"narrowest", false, narrowest},
                 {"maximised", false, QSize(1280, 900)},
                 {"fixed on Vista", true, narrowest}};
    for (const auto &s : sizes) {
        QTest::addRow("%s, twelve digits", s.name) << s.vista << s.size << 999999999999.0 << 0.0;
        QTest::addRow("%s, twelve digits below zero", s.name) << s.vista << s.size << 0.0 << 999999999999.0;
        QTest::addRow("%s, small", s.name) << s.vista << s.size << 5000.0 << 0.0;
    }
}

void TestLedgerWindow::balanceShowsWhole()
{
    QFETCH(bool, vista);
    QFETCH(QSize, mainSize);
    QFETCH(double, income);
    QFETCH(double, expense);
    if (vista) {
        for (const auto &[key, value] : {std::pair {"PlatformId", "2"}, {"MajorVersion", "6"}, {"MinorVersion", "0"}})
            WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("Platform"), QString::fromLatin1(key),
                        QString::fromLatin1(value));
    }
    QVERIFY(m_fx->insert({{"2010.01.05", "A", income, expense, 1}}));
    TfSubunt *w = m_fx->openLedger();
    fmain->resize(mainSize);
    QCOMPARE(IsVistaOr7(), vista);
    QVERIFY(fmain->width() <= std::max(970, mainSize.width()));
    QVERIFY(fmain->size().expandedTo(fmain->minimumSize()) == fmain->size());
    QCOMPARE(w->JanMny->text(), FormatMoney(15, ToCurrency(income - expense)));

    // The balance whole between its caption and the exit button, the
    // caption clear of the navigator.
    const QLabel *balance = w->JanMny;
    const QRect figure = balance->geometry();
    QVERIFY2(balance->contentsRect().width() >= balance->fontMetrics().horizontalAdvance(balance->text()),
             qPrintable(balance->text()));
    QVERIFY(figure.right() < w->ExitBtn0->x());
    QVERIFY(w->ExitBtn0->geometry().right() < w->PnelTop0->width());
    QVERIFY(w->Label2->geometry().right() < figure.left());
    QVERIFY(w->Label2->x() > w->NaviAunt->geometry().right());
    QVERIFY(w->Label2->width() >= w->Label2->fontMetrics().horizontalAdvance(w->Label2->text()));
    // The main window's own top bar: text buttons clear of the pictures.
    QVERIFY(fmain->hAddrBtn->geometry().right() < fmain->UserBtn->x());
}

void TestLedgerWindow::recalculationFollowsTheRule()
{
    const QList<LedgerLine> lines = {
        {"2009.12.30", "P1", 1000, 0},        // opening: every account before the range
        {"2009.12.31", "P2", 0, 250.5, 999},
        {"2010.01.02", "B", 0, 0.3},
        {"2010.01.01", "A", 100.1, 0},
        {"2010.01.02", "A2", 0.2, 0, 999},    // one day: by key text, A2 before B
        {"2010.01.03", "C", 5, 7},
        {"2010.02.01", "AFTER", 9, 0},
    };
    QVERIFY(m_fx->insert(lines));
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set SMMONY=-1 where JPNO in ('P1','AFTER')")));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->IndexA->click();
    w->THAcunt->setCurrentRow(2);

    w->rCalBtnClick();
    const std::vector<double> expected = runningBalances(ToCurrency(1000 - 250.5), {{100.1, 0}, {0.2, 0}, {0, 0.3}, {5, 7}});
    const QStringList order = {"A", "A2", "B", "C"};
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(m_fx->storedBalance(order[i]), expected[size_t(i)]);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("P1")), -1.0);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("AFTER")), -1.0);
    // Reloaded, on the first row, with the new balances.
    QCOMPARE(w->THAcunt->currentRow(), 0);
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"A", "B", "C"})); // 999 not listed
    QCOMPARE(w->THAcunt->number(2, QStringLiteral("SMMONY")), expected[3]);
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QVERIFY(!waitWindowShown());

    // A line changed in the middle moves the balances after it only.
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set OTMONY=1 where JPNO='B'")));
    w->rCalBtnClick();
    QCOMPARE(m_fx->storedBalance(QStringLiteral("A2")), expected[1]);
    QCOMPARE(m_fx->storedBalance(QStringLiteral("C")),
             runningBalances(ToCurrency(1000 - 250.5), {{100.1, 0}, {0.2, 0}, {0, 1}, {5, 7}})[3]);
}

// The engine runs the balance; its rounding must be the rule's to the last
// bit: amounts with halves and near-halves of a ten-thousandth, negative
// amounts, NULL amounts and counts beyond what a double adds exactly.
void TestLedgerWindow::recalculationRoundsAsTheRule()
{
    const QList<LedgerLine> lines = {
        {"2010.01.01", "A", 0.00005, 0},
        {"2010.01.02", "B", 0, 0.00015},
        {"2010.01.03", "C", -1234.56785, 0},
        {"2010.01.04", "D", 0.49999999999999994 / 10000, 0},
        {"2010.01.05", "E", 450359962737.0497, 0},
        {"2010.01.06", "F", 0, 2.5},
        {"2010.01.07", "G", 0, 0},
        {"2010.01.08", "H", 1e10 + 0.00005, 0},
    };
    QVERIFY(m_fx->insert(lines));
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set INMONY=NULL, OTMONY=NULL where JPNO='G'")));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->rCalBtnClick();

    std::vector<Amounts> amounts;
    for (const LedgerLine &line : lines)
        amounts.push_back({line.jpno == u"G" ? 0 : line.income, line.jpno == u"G" ? 0 : line.expense});
    const std::vector<double> expected = runningBalances(0, amounts);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(m_fx->storedBalance(lines[i].jpno), expected[size_t(i)]);
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestLedgerWindow::recalculationWritesOnlyChangedLines()
{
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 100, 0}, {"2010.01.02", "B", 0, 30}, {"2010.01.03", "C", 5, 0}}));
    QVERIFY(logWrittenLines());
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    const auto written = [this] {
        QStringList keys;
        QSqlQuery q = dMf->openQTmp(QStringLiteral("select JPNO from WRITTEN_LINES order by JPNO"));
        while (q.next())
            keys << q.value(0).toString();
        m_fx->exec(QStringLiteral("delete from WRITTEN_LINES"));
        return keys;
    };

    w->rCalBtnClick();
    QCOMPARE(written(), (QStringList{"A", "B", "C"}));
    w->rCalBtnClick();
    QCOMPARE(written(), QStringList());
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set OTMONY=40 where JPNO='B'")));
    written();
    w->rCalBtnClick();
    QCOMPARE(written(), (QStringList{"B", "C"}));
    QCOMPARE(m_fx->storedBalance(QStringLiteral("C")), 65.0);
}

// The lines of a range are read and written in groups; a line at the edge
// of a group must be neither lost nor written twice.
void TestLedgerWindow::recalculationWritesEveryLineOnce_data()
{
    QTest::addColumn<int>("count");
    for (int count : {1, 15, 16, 17, 31, 32, 33, 65})
        QTest::addRow("%d lines", count) << count;
}

void TestLedgerWindow::recalculationWritesEveryLineOnce()
{
    QFETCH(int, count);
    QList<LedgerLine> lines;
    std::vector<Amounts> amounts;
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString day = QStringLiteral("2010.01.%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        lines.append({day, key, double(i + 1), i % 3 == 0 ? 0.5 : 0});
    }
    QVERIFY(m_fx->insert(lines));
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set SMMONY=-1")));
    QVERIFY(logWrittenLines());
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->rCalBtnClick();

    // In the balance's order: by date, then key.
    QList<LedgerLine> ordered = lines;
    std::sort(ordered.begin(), ordered.end(), [](const LedgerLine &a, const LedgerLine &b) {
        return std::tie(a.iday, a.jpno) < std::tie(b.iday, b.jpno);
    });
    for (const LedgerLine &line : ordered)
        amounts.push_back({line.income, line.expense});
    const std::vector<double> expected = runningBalances(0, amounts);
    for (int i = 0; i < ordered.size(); ++i)
        QCOMPARE(m_fx->storedBalance(ordered[i].jpno), expected[size_t(i)]);
    QSqlQuery written = dMf->openQTmp(QStringLiteral("select count(*), count(distinct JPNO) from WRITTEN_LINES"));
    QVERIFY(written.next());
    QCOMPARE(written.value(0).toInt(), count);
    QCOMPARE(written.value(1).toInt(), count);
}

// A stored balance left empty is no balance: the next rewrite writes it,
// also where the balance is 0.
void TestLedgerWindow::emptyStoredBalanceIsWritten_data()
{
    QTest::addColumn<double>("expense");
    QTest::newRow("balance 0") << 100.0;
    QTest::newRow("balance 70") << 30.0;
}

void TestLedgerWindow::emptyStoredBalanceIsWritten()
{
    QFETCH(double, expense);
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 100, 0}, {"2010.01.02", "B", 0, expense}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->rCalBtnClick();
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set SMMONY=NULL where JPNO='B'")));
    QVERIFY(logWrittenLines());

    w->rCalBtnClick();
    QCOMPARE(m_fx->scalar(QStringLiteral("select list(JPNO) from WRITTEN_LINES")).toString(), QStringLiteral("B"));
    const QVariant stored = m_fx->scalar(QStringLiteral("select SMMONY from ACNTBOOK where JPNO='B'"));
    QVERIFY(!stored.isNull());
    QCOMPARE(stored.toDouble(), 100 - expense);
}

// The balance before the range enters the running balance as rounded
// ten-thousandths, like every amount: the stored balances are the decimal
// results, not what adding the binary fractions gives.
void TestLedgerWindow::openingNotExactInBinary_data()
{
    QTest::addColumn<double>("income");  // of the line before the range
    QTest::addColumn<double>("expense");
    QTest::addColumn<QList<double>>("balances");

    QTest::newRow("749.57 before") << 749.57 << 0.0 << QList<double>{749.67, 749.47, 1749.77};
    QTest::newRow("250.43 owed before") << 0.0 << 250.43 << QList<double>{-250.33, -250.53, 749.77};
    // Times 10,000 in binary just below 199,900: rounded, not cut.
    QTest::newRow("19.99 before") << 19.99 << 0.0 << QList<double>{20.09, 19.89, 1020.19};
}

void TestLedgerWindow::openingNotExactInBinary()
{
    QFETCH(double, income);
    QFETCH(double, expense);
    QFETCH(QList<double>, balances);
    QVERIFY(m_fx->insert({{"2009.12.31", "P", income, expense},
                          {"2010.01.01", "A", 0.1, 0},
                          {"2010.01.02", "B", 0, 0.2},
                          {"2010.01.03", "C", 1000.3, 0}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->rCalBtnClick();
    // To the last bit (QCOMPARE would forgive a double its last digits).
    const QStringList keys = {"A", "B", "C"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(QString::number(m_fx->storedBalance(keys[i]), 'g', 17), QString::number(balances[i], 'g', 17));
}

void TestLedgerWindow::recalculationFailureChangesNothing()
{
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 100, 0}, {"2010.01.02", "B", 0, 30}, {"2010.01.03", "C", 5, 0}}));
    // The second line's balance cannot be written: the first one has been
    // by then, and must be rolled back with the rest.
    QVERIFY(m_fx->exec(QStringLiteral(
        "create trigger ACNTBOOK_NO_B for ACNTBOOK before update as begin "
        "if (new.JPNO = 'B' and new.SMMONY is distinct from old.SMMONY) then new.SMMONY = 1 / 0; end")));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->LoadLedgerList();

    w->rCalBtnClick();
    QCOMPARE(m_fx->boxes().shown.size(), 1);
    QCOMPARE(m_fx->boxes().shown[0].text, QStringLiteral("재계산에 실패했습니다."));
    QCOMPARE(m_fx->boxes().shown[0].caption, QStringLiteral("재계산실패"));
    for (const char *key : {"A", "B", "C"})
        QCOMPARE(m_fx->storedBalance(QString::fromLatin1(key)), 0.0);
    // Reloaded all the same; the wait window is gone.
    QCOMPARE(w->THAcunt->rowCount(), 3);
    QVERIFY(!waitWindowShown());
}

void TestLedgerWindow::waitWindowGoneWhenReloadFails()
{
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 100, 0}}));
    TfSubunt *w = m_fx->openLedger();
    // An emptied start date: the balances are rewritten, the reload that
    // follows cannot read the range.
    w->fAday->setMaskedText(QStringLiteral("    .  .  "));
    w->rCalBtnClick();
    QVERIFY(!waitWindowShown());
    QCOMPARE(m_fx->boxes().shown.size(), 1);
    QCOMPARE(m_fx->boxes().shown[0].icon, MessageIcon::Critical);
    QVERIFY(w->THAcunt->isEmpty());
}

// After a save, an edit or a delete the list is brought up to date from
// what the write read and computed; it must show exactly what loading it
// again shows, at the edges of the range and beyond them, with every
// filter and both orders.
// While the engine writes, the event loop goes on: the wait window paints
// when asked to, and nothing the loop runs may use the connections the
// write holds.
void TestLedgerWindow::windowsPaintWhileWriting()
{
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 100, 0}, {"2010.01.02", "B", 0, 30}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->LoadLedgerList();

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    QSemaphore repainted;
    bool connectionRefused = false;
    std::atomic<bool> writing{false};
    QPointer<QWidget> waitWindow;
    QTimer ask;
    ask.setInterval(10);
    connect(&ask, &QTimer::timeout, [&] {
        if (!writing)
            return;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<TSprSfm *>(window) && window->isVisible() && !waitWindow) {
                waitWindow = window;
                window->installEventFilter(&painted);
                window->update();
                try {
                    dMf->openQTmp(QStringLiteral("select count(*) from ACNTBOOK"));
                } catch (const DatabaseError &) {
                    connectionRefused = true;
                }
            }
        }
        if (painted.paints > 0)
            repainted.release();
    });
    ask.start();
    // Half way through, the write waits for the wait window to paint once
    // more; a write that kept the loop from running would wait in vain.
    bool paintedMeanwhile = false;
    setWriteObserver([&](WriteStage stage) {
        if (stage == WriteStage::Changed)
            writing = true;
        if (stage == WriteStage::Rewritten)
            paintedMeanwhile = repainted.tryAcquire(1, 5000);
    });
    const WriteResult result = w->writeAndRecalculate(
        WriteKind::Delete, QStringLiteral("Delete from ACNTBOOK\nwhere JPNO=:JPNO"), {{QStringLiteral("JPNO"), QStringLiteral("A")}},
        {w->fAday->maskedText(), w->eAday->maskedText()}, QStringLiteral("A"));
    setWriteObserver({});
    ask.stop();
    if (waitWindow)
        waitWindow->removeEventFilter(&painted);
    QVERIFY(result.ok);
    QVERIFY(paintedMeanwhile);
    QVERIFY(connectionRefused);
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), QStringList{"B"});
    QVERIFY(!waitWindowShown());
}

void TestLedgerWindow::listAfterWriteIsAsLoaded_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("fractions"); // amounts the engine may sum otherwise

    for (const auto &[name, filter] : {std::pair{"전체", 0}, std::pair{"수입", 1}, std::pair{"지출", 2}}) {
        QTest::addRow("%s ascending", name) << filter << true << false;
        QTest::addRow("%s descending", name) << filter << false << false;
    }
    QTest::newRow("전체 with fractions") << 0 << false << true;
    QTest::newRow("수정 is loaded") << 3 << false << false;
}

void TestLedgerWindow::listAfterWriteIsAsLoaded()
{
    QFETCH(int, filter);
    QFETCH(bool, ascending);
    QFETCH(bool, fractions);
    const double cents = fractions ? 0.25 : 0;
    QVERIFY(m_fx->insert({{"2009.12.30", "P1", 1000, 0, 1},
                          {"2009.12.31", "R0", 0, 5, 999},
                          {"2010.01.01", "A", 500 + cents, 0, 1},
                          {"2010.01.10", "B", 0, 200, 5, QStringLiteral("점심"), QStringLiteral("카드")},
                          {"2010.01.12", "N", 0, 30, 6},
                          {"2010.01.15", "F", 0, 0, 7},
                          {"2010.01.20", "C", 70, 0, 999},
                          {"2010.01.31", "D", 0, 100 + cents, 8},
                          {"2010.02.05", "E", 300, 0, 2},
                          {"2010.13.01", "M", 0, 9, 5}}));
    // NULL where a line may hold one: an amount, the code, the texts.
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set INMONY=NULL, ETC=NULL where JPNO='N'")));
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set GCD2=NULL, JKYU=NULL where JPNO='F'")));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    (ascending ? w->IndexA : w->IndexB)->click();
    w->AntGbn->setCurrentIndex(filter);
    w->AntGbnChange();

    // A reload empties the list first; the list brought up to date never
    // is (a "수정" list is no range and is always loaded).
    QSignalSpy moves(w->THAcunt, &RowModel::currentRowChanged);
    const auto compareWithLoaded = [&](const char *step) {
        QVERIFY2(moves.contains(QVariantList{-1}) == (filter == FilterBadDates), step);
        const PageView updated = pageView(*w);
        w->LoadLedgerList();
        LocateInClientData(*w->THAcunt, QStringLiteral("JPNO"), KeyB);
        const PageView loaded = pageView(*w);
        QVERIFY2(updated.lines == loaded.lines, step);
        QVERIFY2(updated.current == loaded.current, step);
        QVERIFY2(updated.rest == loaded.rest, step);
        QVERIFY2(m_fx->boxes().shown.isEmpty(), step);
        moves.clear();
    };
    const auto deleteLine = [&](const QString &key) {
        const int row = LedgerFixture::listedKeys(*w->THAcunt).indexOf(key);
        if (row >= 0) {
            // As the command does it, where the list shows the line.
            w->THAcunt->setCurrentRow(row);
            m_fx->boxes().answers = {MessageAnswer::Yes};
            w->DelBtn0Click();
            m_fx->boxes().shown.clear();
        } else {
            KeyA = KeyB = key;
            QVERIFY(w->writeAndRecalculate(WriteKind::Delete, QStringLiteral("Delete from ACNTBOOK\nwhere JPNO=:JPNO"),
                                           {{QStringLiteral("JPNO"), key}},
                                           {w->fAday->maskedText(), w->eAday->maskedText()}, key)
                        .ok);
        }
    };

    saveLine(*w, WriteKind::Insert, {"2010.01.15", "N1", 0, 40, 5});
    compareWithLoaded("insert within the range");
    saveLine(*w, WriteKind::Insert, {"2010.01.01", "N2", 60, 0, 1});
    compareWithLoaded("insert on its first day");
    saveLine(*w, WriteKind::Insert, {"2010.01.31", "N3", 0, 0, 999});
    compareWithLoaded("insert of a reserved line on its last day");
    saveLine(*w, WriteKind::Insert, {"2009.12.20", "N4", 0, 25, 5});
    compareWithLoaded("insert before the range");
    saveLine(*w, WriteKind::Insert, {"2010.02.10", "N5", 45 + cents, 0, 3});
    compareWithLoaded("insert after the range");
    saveLine(*w, WriteKind::Update, {"2010.01.11", "B", 200, 0, 5, QStringLiteral("점심값 환불")});
    compareWithLoaded("edit into income");
    saveLine(*w, WriteKind::Update, {"2010.03.01", "A", 0, 500, 1});
    compareWithLoaded("edit moving the first line past the end");
    saveLine(*w, WriteKind::Update, {"2010.01.12", "N", 10, 30, 6});
    compareWithLoaded("edit of a line with a NULL amount");
    deleteLine(QStringLiteral("D"));
    compareWithLoaded("delete on the old last day");
    deleteLine(QStringLiteral("N4"));
    compareWithLoaded("delete of the first line");
    deleteLine(QStringLiteral("C"));
    compareWithLoaded("delete of a reserved line");
    deleteLine(QStringLiteral("N5"));
    compareWithLoaded("delete of the last line");
}

// The lines of the range the list held are not read again: a description
// changed behind the list's back stays as the list had it, while lines the
// widened range brings in are read.
void TestLedgerWindow::heldLinesAreNotReadAgain()
{
    QVERIFY(m_fx->insert({{"2009.12.10", "OLD", 0, 10}, {"2010.01.10", "HELD", 0, 20}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->IndexA->click();
    QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set JKYU='바뀜' where JPNO in ('OLD','HELD')")));

    saveLine(*w, WriteKind::Insert, {"2009.12.01", "NEW", 0, 5, 5, QStringLiteral("새 줄")});
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"NEW", "OLD", "HELD"}));
    QCOMPARE(w->THAcunt->text(0, QStringLiteral("JKYU")), QStringLiteral("새 줄"));
    QCOMPARE(w->THAcunt->text(1, QStringLiteral("JKYU")), QStringLiteral("바뀜"));
    QCOMPARE(w->THAcunt->text(2, QStringLiteral("JKYU")), QStringLiteral("적요"));
    // The balances are the new ones all the same.
    QCOMPARE(w->THAcunt->number(2, QStringLiteral("SMMONY")), -35.0);
    QCOMPARE(w->THAcunt->currentRow(), 0);
}

// Former versions of the lines the write connection's reads have dropped
// (every table), as the engine counts them for the attachment.
qint64 purgedOnWriteConnection()
{
    const char items[] = {isc_info_purge_count, isc_info_end};
    char answer[1024] = {};
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = dMf->writeAttachment();
    isc_database_info(status, &db, sizeof items, items, sizeof answer, answer);
    if (answer[0] != isc_info_purge_count)
        return -1;
    const int length = int(isc_vax_integer(answer + 1, 2));
    qint64 purged = 0;
    for (int at = 3; at + 6 <= 3 + length; at += 6)
        purged += isc_vax_integer(answer + at + 2, 4);
    return purged;
}

// A save that rewrites many balances leaves their former versions behind;
// they are collected while the program is idle, not by the next read that
// meets them.
void TestLedgerWindow::formerVersionsCollectedWhileIdle()
{
    QList<LedgerLine> lines;
    for (int i = 0; i < 1500; ++i)
        lines.append({QStringLiteral("2010.01.%1").arg(2 + i % 28, 2, 10, QChar(u'0')),
                      QStringLiteral("K%1").arg(i, 5, 10, QChar(u'0')), 0, 10});
    QVERIFY(m_fx->insert(lines));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->rCalBtnClick();
    QTRY_VERIFY(!dMf->isCollecting());

    // Every balance after the new first line moves.
    saveLine(*w, WriteKind::Insert, {"2010.01.01", "FIRST", 100, 0});
    QTRY_VERIFY_WITH_TIMEOUT(!dMf->isCollecting(), 10000);
    const qint64 before = purgedOnWriteConnection();
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from ACNTBOOK where IDAY between '2010.01.01' and '2010.01.31'"))
                 .toInt(),
             1501);
    QCOMPARE(purgedOnWriteConnection(), before);
}

void TestLedgerWindow::deleteStandsOnNeighbour_data()
{
    QTest::addColumn<QStringList>("keys"); // ascending by date
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("standsOn");

    QTest::newRow("last of three: the second") << QStringList{"A", "B", "C"} << 2 << QStringList{"A", "B"} << "B";
    QTest::newRow("first: the next") << QStringList{"A", "B", "C"} << 0 << QStringList{"B", "C"} << "B";
    QTest::newRow("the only line") << QStringList{"A"} << 0 << QStringList{} << "";
    QTest::newRow("next shares the key: both go") << QStringList{"A", "B", "B", "D"} << 1 << QStringList{"A", "D"} << "D";
}

void TestLedgerWindow::deleteStandsOnNeighbour()
{
    QFETCH(QStringList, keys);
    QFETCH(int, current);
    QList<LedgerLine> lines;
    for (int i = 0; i < keys.size(); ++i)
        lines.append({QStringLiteral("2010.01.%1").arg(i + 1, 2, 10, QChar(u'0')), keys[i], 100.0 * (i + 1), 0});
    QVERIFY(m_fx->insert(lines));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->IndexA->click();
    w->THAcunt->setCurrentRow(current);

    m_fx->boxes().answers = {MessageAnswer::Yes};
    w->DelBtn0Click();
    QCOMPARE(m_fx->boxes().texts(), QStringList{QStringLiteral("자료를 정말 삭제하시겠습니까??")});
    QTEST(LedgerFixture::listedKeys(*w->THAcunt), "left");
    QTEST(LedgerFixture::currentKey(*w->THAcunt), "standsOn");
    QCOMPARE(KeyA, keys[current]);
    // The balances were recalculated after the delete.
    if (!w->THAcunt->isEmpty()) {
        const int last = w->THAcunt->rowCount() - 1;
        double sum = 0;
        for (int row = 0; row <= last; ++row)
            sum += w->THAcunt->number(row, QStringLiteral("INMONY"));
        QCOMPARE(w->THAcunt->number(last, QStringLiteral("SMMONY")), sum);
    }
}

void TestLedgerWindow::deleteAnsweredNoChangesNothing()
{
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 100, 0}, {"2010.01.02", "B", 50, 0}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->IndexA->click();
    w->THAcunt->setCurrentRow(1);
    m_fx->boxes().answers = {MessageAnswer::No};
    w->DelBtn0Click();
    QCOMPARE(m_fx->boxes().shown.size(), 1);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from ACNTBOOK")).toInt(), 2);
    // No recalculation either.
    QCOMPARE(m_fx->storedBalance(QStringLiteral("B")), 0.0);
    QCOMPARE(w->THAcunt->currentRow(), 1);
}

void TestLedgerWindow::emptyListAsksNothing()
{
    TfSubunt *w = m_fx->openLedger();
    bool modalSeen = false;
    LedgerFixture::whenModal([&](QWidget *modal) {
        modalSeen = true;
        modal->close();
    });
    w->DelBtn0Click();
    w->EditBtn0Click();
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QVERIFY(!modalSeen);
}

void TestLedgerWindow::newLineRefusedWithoutTitles()
{
    QVERIFY(m_fx->exec(QStringLiteral("delete from ACCOUNT")));
    TfSubunt *w = m_fx->openLedger();
    QCOMPARE(w->AuntList->count(), 0);
    bool modalSeen = false;
    LedgerFixture::whenModal([&](QWidget *modal) {
        modalSeen = true;
        modal->close();
    });
    w->AppBtn0Click();
    QVERIFY(!modalSeen);
    QCOMPARE(m_fx->boxes().texts(), QStringList{QStringLiteral("계정과목을 먼저 등록해 주세요.")});
    QCOMPARE(m_fx->boxes().shown[0].icon, MessageIcon::Information);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from ACNTBOOK")).toInt(), 0);
}

void TestLedgerWindow::badRangeDateKeepsFocus()
{
    TfSubunt *w = m_fx->openLedger();
    fmain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmain));
    w->fAday->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->fAday);
    w->fAday->setMaskedText(QStringLiteral("2010.1 .01"));
    QTest::keyClick(w->fAday, Qt::Key_Tab);
    QCOMPARE(m_fx->boxes().texts(), QStringList{QStringLiteral("날짜입력 형식이 틀렸습니다. 예)2006.05.27")});
    QCOMPARE(QApplication::focusWidget(), w->fAday);
    QCOMPARE(w->fAday->maskedText(), QStringLiteral("2010.1 .01"));

    // A wholly blank date passes the check.
    m_fx->boxes().shown.clear();
    w->fAday->setMaskedText(QStringLiteral("    .  .  "));
    QTest::keyClick(w->fAday, Qt::Key_Tab);
    QVERIFY(m_fx->boxes().shown.isEmpty());
    QVERIFY(QApplication::focusWidget() != w->fAday);
}

void TestLedgerWindow::enterInStartDateReloadsAndMovesOn()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    QVERIFY(m_fx->insert({{"2001.02.03", "OLD", 100, 0}, {today, "NOW", 5, 0}}));
    TfSubunt *w = m_fx->openLedger();
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), QStringList{"NOW"});
    fmain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmain));
    w->fAday->setFocus();
    w->fAday->setMaskedText(QStringLiteral("2001.01.01"));
    QTest::keyClick(w->fAday, Qt::Key_Return);
    QCOMPARE(LedgerFixture::listedKeys(*w->THAcunt), (QStringList{"NOW", "OLD"}));
    QCOMPARE(QApplication::focusWidget(), w->eAday);
    QCOMPARE(w->eAday->cursorPosition(), w->eAday->text().size());

    // Enter in the end date reloads and leaves the focus on the grid.
    w->eAday->setMaskedText(QStringLiteral("2001.01.31"));
    QTest::keyClick(w->eAday, Qt::Key_Enter);
    QVERIFY(w->THAcunt->isEmpty());
    QCOMPARE(QApplication::focusWidget(), w->GrdhAunt);
    QVERIFY(m_fx->boxes().shown.isEmpty());
}

void TestLedgerWindow::gridKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("box");

    const QString ask = QStringLiteral("자료를 정말 삭제하시겠습니까??");
    const QString noCalculator = QStringLiteral("Calcwedge.so 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다");
    QTest::newRow("Delete asks") << int(Qt::Key_Delete) << 0 << ask;
    QTest::newRow("Alt+Delete asks too") << int(Qt::Key_Delete) << int(Qt::AltModifier) << ask;
    QTest::newRow("Insert nothing") << int(Qt::Key_Insert) << 0 << QString();
    QTest::newRow("Alt+Insert nothing") << int(Qt::Key_Insert) << int(Qt::AltModifier) << QString();
    QTest::newRow("Alt+C calculator") << int(Qt::Key_C) << int(Qt::AltModifier) << noCalculator;
    QTest::newRow("C alone nothing") << int(Qt::Key_C) << 0 << QString();
}

void TestLedgerWindow::gridKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, box);
    QVERIFY(m_fx->insert({{QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")), "A", 100, 0}}));
    TfSubunt *w = m_fx->openLedger();
    QCOMPARE(w->THAcunt->rowCount(), 1);

    QTest::keyClick(w->GrdhAunt, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_fx->boxes().texts(), box.isEmpty() ? QStringList{} : QStringList{box});
    // Answered No: the line is still there.
    QCOMPARE(w->THAcunt->rowCount(), 1);
    // Only Insert is kept from the grid; keys that ran a command reach it.
    QCOMPARE(w->GrdhAuntKeyDown(key == Qt::Key_Delete ? Qt::Key_F5 : key, Qt::KeyboardModifiers(modifiers)),
             key == Qt::Key_Insert);
}

void TestLedgerWindow::tabOrderAndFocusShown()
{
    QVERIFY(m_fx->insert({{"2010.01.01", "A", 1, 0}, {"2010.01.02", "B", 2, 0}, {"2010.01.03", "C", 3, 0}}));
    TfSubunt *w = m_fx->openLedger();
    fmain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmain));
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->IndexA->click();
    const QWidget *mark = w->findChild<QWidget *>(QStringLiteral("focusMark"), Qt::FindDirectChildrenOnly);
    QVERIFY(mark);

    // Tab from the filter walks the tool panel, the navigator among it,
    // then the grid; each stop framed where it stands. The two order
    // buttons are one stop, the checked one.
    w->AntGbn->setFocus(Qt::TabFocusReason);
    QList<QWidget *> stops{QApplication::focusWidget()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
        const QWidget *focused = stops.last();
        QVERIFY(mark->isVisible());
        QVERIFY(mark->geometry().contains(QRect(focused->mapTo(w, QPoint(0, 0)), focused->size())));
    }
    const QList<QWidget *> expected{w->AntGbn, w->fAday, w->eAday, w->IndexA, w->NaviAunt, w->GrdhAunt};
    QCOMPARE(stops, expected);
    // The account list after the grid, and back.
    w->AuntList->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->AuntList, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), w->GrdhAunt);
    // The frame follows its control when the window is laid out anew.
    fmain->resize(fmain->width() + 150, fmain->height() + 100);
    QTRY_VERIFY(mark->geometry().contains(QRect(w->GrdhAunt->mapTo(w, QPoint(0, 0)), w->GrdhAunt->size())));

    // The navigator by its keys: Right picks the next button, Space presses it.
    w->NaviAunt->setFocus(Qt::TabFocusReason);
    QCOMPARE(w->THAcunt->currentRow(), 0);
    QTest::keyClick(w->NaviAunt, Qt::Key_Right);
    QTest::keyClick(w->NaviAunt, Qt::Key_Right);
    QCOMPARE(w->NaviAunt->focusedButton(), TNavigator::Next);
    QTest::keyClick(w->NaviAunt, Qt::Key_Space);
    QCOMPARE(w->THAcunt->currentRow(), 1);
    QTest::keyClick(w->NaviAunt, Qt::Key_Right);
    QTest::keyClick(w->NaviAunt, Qt::Key_Space);
    QCOMPARE(w->THAcunt->currentRow(), 2);
}

void TestLedgerWindow::refusedDatabaseToldInKorean()
{
    // A login the database knows nothing of: the engine refuses every read
    // in its own words.
    WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("Database"), QStringLiteral("User"),
                QStringLiteral("NOBODY"));
    TfSubunt *w = m_fx->openLedger();
    QVERIFY(w);
    // A range to load (the first show could not read one), so that the
    // database's refusal is what the keys below meet.
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->IndexA->click();
    w->fAday->setFocus();
    QTest::keyClick(w->fAday, Qt::Key_Return);

    const QStringList texts = m_fx->boxes().texts();
    QCOMPARE(texts.size(), 3);
    for (const QString &text : texts) {
        QVERIFY2(hasNoEnglishWord(text), qPrintable(text));
        QVERIFY2(text.startsWith(QStringLiteral("가계부 자료를 읽을 수 없습니다.")), qPrintable(text));
    }
}

// Only a failing database is told as one: an emptied range date and a sum
// beyond what a balance holds are told in their own words.
void TestLedgerWindow::otherFailuresToldAsTheyAre_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");

    const QString blankDate = QStringLiteral("'        ' is not a valid floating point value");
    QTest::newRow("emptied date, Enter") << "enter" << blankDate;
    QTest::newRow("emptied date, filter") << "filter" << blankDate;
    QTest::newRow("emptied date, order") << "order" << blankDate;
    QTest::newRow("whole ledger beyond a balance") << "beyond" << QStringLiteral("Floating point overflow");
}

void TestLedgerWindow::otherFailuresToldAsTheyAre()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    QVERIFY(m_fx->insert({{"2010.01.05", "A", 3000, 0}, {"2010.01.06", "B", 0, 1000}}));
    TfSubunt *w = m_fx->openLedger();
    w->fAday->setMaskedText(QStringLiteral("2010.01.01"));
    w->eAday->setMaskedText(QStringLiteral("2010.01.31"));
    w->IndexA->click();
    QVERIFY(m_fx->boxes().shown.isEmpty());
    const QString balance = w->JanMny->text();

    if (action == QLatin1String("beyond")) {
        // The range's sums fit no balance either; the gauges keep their share.
        QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set INMONY=3e15 where JPNO='A'")));
        QVERIFY(m_fx->exec(QStringLiteral("update ACNTBOOK set OTMONY=1e15 where JPNO='B'")));
        w->IndexB->click();
        QCOMPARE(w->Gauge1->percentDone(), 75);
        QCOMPARE(w->Gauge2->percentDone(), 25);
    } else {
        w->fAday->setMaskedText(QStringLiteral("    .  .  "));
        if (action == QLatin1String("enter")) {
            w->fAday->setFocus();
            QTest::keyClick(w->fAday, Qt::Key_Return);
        } else if (action == QLatin1String("filter")) {
            w->AntGbn->setCurrentIndex(FilterIncome);
            emit w->AntGbn->activated(FilterIncome);
        } else {
            w->IndexB->click();
        }
        QVERIFY(w->THAcunt->isEmpty());
    }
    QCOMPARE(m_fx->boxes().texts(), QStringList{message});
    QCOMPARE(m_fx->boxes().shown[0].icon, MessageIcon::Critical);
    QCOMPARE(w->JanMny->text(), balance);
}

QTEST_MAIN(TestLedgerWindow)
#include "tst_ledgerwindow.moc"

