/*
 * Builds and runs the docked list window. It is a two-page widget whose ledger page holds a tool
 * panel (filter, date range, order, action buttons, balance), the ledger grid, and an account
 * panel with income and expense gauges. dockListWindow creates the single instance held in fSubunt
 * and fits it to the main window's centre panel. The first show fills the account list, sets the
 * default range and loads the list. Loads go through LoadLedgerList and writes through
 * writeAndRecalculate, which keep m_listed and m_wholeBalance so a later write can refresh the
 * list in place instead of reloading it; closing restores the main window's buttons and releases
 * the instance.
 */
#include "uSubUnt.h"

#include "FormKit.h"
#include "LedgerStore.h"
#include "ListGrid.h"
#include "MakerCall.h"
#include "MaskEdit.h"
#include "PlatformError.h"
#include "RadioTabStop.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "Splash.h"
#include "TGauge.h"
#include "TNavigator.h"
#include "TrundLib.h"
#include "umain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QDate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

// The one docked list window, or null when none is open; dockListWindow makes no second one while
// it is set, and the destructor and FormClose clear it only while it still points at that window.
TfSubunt *fSubunt = nullptr;

namespace {

using namespace FormKit;

// Read by MaskEdit; its ten places (four, two and two digits with two separators) match the
// setMaxLength(10) in dateEdit.
const QString kDateMask = QStringLiteral("####.##.##;1;_");
// The amount columns as designed; wider only while the list holds an
// amount that needs it.
constexpr int kAmountWidth = 70;
// The whole-ledger balance stands right-aligned before the exit button,
// its caption before it, in a box that holds the widest balance of twelve
// digits (the largest amount a line takes) of either sign.
constexpr Currency kLargestBalance = 999'999'999'999LL * 10'000;
constexpr int kBalanceGap = 3;        // off the exit button, and off the navigator
constexpr int kBalanceCaptionGap = 6; // between the caption and the balance
// The caption's designed place: FormResize keeps its y and moves only its x, and
// narrowestListWindow counts its width.
constexpr QRect kBalanceCaption(799, 10, 32, 12);
// The grid as designed, and its description column: the column that gives
// up room when the window cannot hold the grid and the account panel.
constexpr int kGridWidth = 800;
constexpr int kDescriptionWidth = 280;
// The floor for the description's shrink: below it the columns stay wider than the grid.
constexpr int kNarrowestDescription = 60;
// The wait window during the recalculation: text colour ($161B1A) and text.
constexpr quint32 kRecalcColour = 1448730;
const QString kRecalcText = QStringLiteral("자료를 재계산합니다. 잠시만...");

// The list window's font: 굴림 at 12 pixels.
QFont listFont()
{
    QFont font(kFontName);
    font.setPixelSize(12);
    return font;
}

// Measures the largest balance with both signs, since a minus sign can make the negative text
// wider, then adds two pixels; JanMny is fixed to this width and narrowestListWindow reserves it.
int balanceWidth(const QFontMetrics &metrics)
{
    int widest = 0;
    for (Currency balance : {kLargestBalance, -kLargestBalance})
        widest = std::max(widest, metrics.horizontalAdvance(FormatMoney(15, balance)));
    return widest + 2;
}

// The exit button's distance from the tool panel's right edge.
int exitButtonOffset()
{
    return IsVistaOr7() ? 43 : 37;
}

// A flat speed button: it takes no focus.
QToolButton *speedButton(QWidget *parent, const QRect &place)
{
    auto *b = new QToolButton(parent);
    b->setGeometry(place);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton *textButton(QWidget *parent, const QRect &place, const QString &caption, const QString &hint)
{
    QToolButton *b = speedButton(parent, place);
    b->setText(caption);
    setHint(b, hint, false);
    return b;
}

QToolButton *glyphButton(QWidget *parent, const QRect &place, QStyle::StandardPixmap glyph, const QString &hint)
{
    QToolButton *b = speedButton(parent, place);
    b->setIcon(parent->style()->standardIcon(glyph));
    setHint(b, hint, true);
    return b;
}

MaskEdit *dateEdit(QWidget *parent, const QRect &place, const QString &hint)
{
    auto *e = new MaskEdit(parent);
    e->setEditMask(kDateMask);
    e->setMaxLength(10);
    e->setGeometry(place);
    // The designed width held a date in the designer's font; the wider
    // substitute font fits when its letters stand a pixel closer.
    QFont narrow = e->font();
    narrow.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    e->setFont(narrow);
    setTextColour(e, QColor(0, 0, 128));
    setHint(e, hint, false);
    return e;
}

// The wait window for as long as the object lives, on every way out.
class WaitWindow
{
public:
    // ShowWait on construction and HideWait in the destructor pair up, so the wait window comes
    // down on return and on exception alike.
    WaitWindow(quint32 colour, const QString &text) { ShowWait(colour, text); }
    ~WaitWindow() { HideWait(); }
    // Copying is barred so that each ShowWait has exactly one object whose destructor calls
    // HideWait for it.
    WaitWindow(const WaitWindow &) = delete;
    WaitWindow &operator=(const WaitWindow &) = delete;
};

} // namespace

// Builds both pages inside a stacked widget; dockListWindow chooses the current page afterwards,
// and showEvent reads it to pick what the first show loads.
TfSubunt::TfSubunt(QWidget *owner)
    : QWidget(owner)
{
    setFont(listFont());
    resize(962, 362);
    setStatusTip(QStringLiteral("Trundelby ") + webHost() + QStringLiteral("  "));

    nPage = new QStackedWidget(this);
    auto *sht0 = new QWidget;
    sht0->setObjectName(QStringLiteral("Sht0"));
    auto *sht1 = new QWidget;
    sht1->setObjectName(QStringLiteral("Sht1"));
    nPage->addWidget(sht0);
    nPage->addWidget(sht1);
    buildPage0(sht0);
    buildPage1(sht1);
    markFocusWithin(this);
}

// Clears the global only if it still names this window, so a newer window is never forgotten.
TfSubunt::~TfSubunt()
{
    if (fSubunt == this)
        fSubunt = nullptr;
}

// Places everything at its designed position; FormResize later moves the right-hand controls and
// sizes the grid and panels to the window.
void TfSubunt::buildPage0(QWidget *page)
{
    auto *topPanel = new QFrame(page);
    topPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PnelTop0 = topPanel;

    // Its index is the filter handed to the list statement: FormShow sets it to Ledger::FilterAll,
    // and LoadLedgerList reads currentIndex.
    AntGbn = new QComboBox(PnelTop0);
    AntGbn->addItems({QStringLiteral("전체"), QStringLiteral("수입"), QStringLiteral("지출"), QStringLiteral("수정")});
    AntGbn->setGeometry(10, 6, 47, 20);
    AntGbn->setMaxVisibleItems(10);
    {
        QPalette palette = AntGbn->palette();
        palette.setColor(QPalette::Base, windowsColour(16645313));
        palette.setColor(QPalette::Button, windowsColour(16645313));
        AntGbn->setPalette(palette);
    }
    setHint(AntGbn, QStringLiteral("자료를 구분에 따라 필터를 합니다."), false);

    Label37 = label(PnelTop0, QStringLiteral("구간:"), QRect(61, 7, 25, 19));
    fAday = dateEdit(PnelTop0, QRect(91, 6, 63, 20), QStringLiteral("구간검색 시작날짜를 입력합니다."));
    Label38 = label(PnelTop0, QStringLiteral("∼"), QRect(156, 7, 13, 18));
    eAday = dateEdit(PnelTop0, QRect(170, 5, 65, 20), QStringLiteral("구간검색 종료날짜를 입력합니다."));
    // Carries its hint only: the range is read again on every load anyway.
    rdayBtn = glyphButton(PnelTop0, QRect(235, 5, 17, 21), QStyle::SP_ArrowDown,
                          QStringLiteral("구간재인식|날짜구간을 재인식합니다."));
    Label22 = label(PnelTop0, QStringLiteral("정렬:"), QRect(263, 6, 33, 20));
    IndexA = new QRadioButton(QStringLiteral("오름순"), PnelTop0);
    IndexA->setGeometry(293, 6, 59, 20);
    IndexB = new QRadioButton(QStringLiteral("내림순"), PnelTop0);
    IndexB->setGeometry(352, 6, 59, 20);
    // The first list is therefore descending; LoadLedgerList reads only IndexA->isChecked().
    IndexB->setChecked(true);
    makeOneTabStop({IndexA, IndexB});

    AppBtn0 = textButton(PnelTop0, QRect(418, 3, 48, 24), QStringLiteral("등록"),
                         QStringLiteral("등록|가계부 내용을 기록합니다."));
    EditBtn0 = textButton(PnelTop0, QRect(467, 3, 48, 24), QStringLiteral("수정"),
                          QStringLiteral("수정|가계부 내용을 수정합니다."));
    DelBtn0 = textButton(PnelTop0, QRect(516, 3, 48, 24), QStringLiteral("삭제"),
                         QStringLiteral("삭제|가계부 내용을 삭제합니다."));
    VekCal1 = glyphButton(PnelTop0, QRect(578, 3, 25, 24), QStyle::SP_ComputerIcon,
                          QStringLiteral("계산기|계산기를 활용합니다."));
    rCalBtn = glyphButton(PnelTop0, QRect(609, 3, 25, 24), QStyle::SP_BrowserReload,
                          QStringLiteral("재계산|현재 작업그리드의 내용을 재계산합니다."));
    BnSukBtn = glyphButton(PnelTop0, QRect(640, 3, 25, 24), QStyle::SP_FileDialogContentsView,
                           QStringLiteral("분석|가계부내용을 구간별로 집계 분석 합니다."));
    ExcelBtn0 = glyphButton(PnelTop0, QRect(666, 3, 25, 24), QStyle::SP_DialogSaveButton,
                            QStringLiteral("엑셀전송|구간내 가계부내용을 엑셀 파일로 전송합니다."));
    NaviAunt = new TNavigator(PnelTop0);
    NaviAunt->setGeometry(kLedgerNavigator);
    Label2 = label(PnelTop0, QStringLiteral("잔액:"), kBalanceCaption);
    JanMny = new QLabel(QStringLiteral("0"), PnelTop0);
    JanMny->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Its size stays whatever the text: FormResize places it.
    JanMny->setFixedSize(balanceWidth(JanMny->fontMetrics()), JanMny->sizeHint().height());
    // Only a starting place: FormResize moves it to stand kBalanceGap left of the exit button.
    JanMny->move(839, 10);
    setTextColour(JanMny, QColor(0, 0, 128));
    ExitBtn0 = speedButton(PnelTop0, QRect(915, 1, 29, 27));
    ExitBtn0->setAutoRaise(false);
    ExitBtn0->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // The columns are defined before the navigator and grid are bound, since makeListGrid and
    // columnIndex below look columns up by name.
    THAcunt = new RowModel(this);
    Ledger::defineColumns(*THAcunt);
    NaviAunt->setModel(THAcunt);

    // Each pair is a column name and its designed width; JKYU is the description column that
    // fitLedgerGrid narrows.
    GrdhAunt = makeListGrid(page, THAcunt,
                            {{"IDAY", 70}, {"GNAME", 110}, {"mTg", 17}, {"JKYU", 280},
                             {"INMONY", kAmountWidth}, {"OTMONY", kAmountWidth}, {"SMMONY", kAmountWidth}, {"ETC", 70}},
                            QStringLiteral("자료추가 F2/ 자료수정 F3/ 자료삭제 Delete/ 도움말 F1"));
    GrdhAunt->setTabKeyNavigation(true);
    fitColumnTo(GrdhAunt, THAcunt->columnIndex(QStringLiteral("IDAY")), 70, QStringLiteral("0000.00.00"));
    // Amounts and balances show whole, and the description gives up only
    // what the widest of them needs.
    fitAmountColumns(GrdhAunt,
                     {THAcunt->columnIndex(QStringLiteral("INMONY")), THAcunt->columnIndex(QStringLiteral("OTMONY")),
                      THAcunt->columnIndex(QStringLiteral("SMMONY"))},
                     kAmountWidth, [this] { FormResize(); });

    Panlright0 = new QWidget(page);
    {
        // This model has no rows; it exists to give the header view its four titles and
        // alignments, with the first heading left-aligned and the rest centred.
        auto *headeModel = new QStandardItemModel(0, 4, Panlright0);
        const QStringList titles = {QString(), QStringLiteral("계정과목선택 "), QStringLiteral("入"),
                                    QStringLiteral("出  ")};
        for (int i = 0; i < titles.size(); ++i) {
            headeModel->setHeaderData(i, Qt::Horizontal, titles[i]);
            headeModel->setHeaderData(i, Qt::Horizontal, i == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter),
                                      Qt::TextAlignmentRole);
        }
        Heade = new QHeaderView(Qt::Horizontal, Panlright0);
        Heade->setModel(headeModel);
        Heade->setSectionResizeMode(QHeaderView::Fixed);
        const int widths[] = {3, 92, 35, 35};
        for (int i = 0; i < 4; ++i)
            Heade->resizeSection(i, widths[i]);
        Heade->setStretchLastSection(false);
        // Every heading whole: the panel is as wide as its sections.
        Heade->setGeometry(0, 0, std::max(162, Heade->length()), 20);
    }
    // Double-clicking an account opens the add dialog through AppBtn0Click, and its keys go
    // through AuntListKeyDown.
    AuntList = new QListWidget(Panlright0);
    AuntList->setUniformItemSizes(true);
    setHint(AuntList, QStringLiteral("계정선택|계정과목을 더블클릭하면 가계부 등록창이 뜹니다."), false);
    QFont gaugeFont(QStringLiteral("MS Serif"));
    gaugeFont.setPixelSize(9);
    // Gauge1 shows income and Gauge2 expense against the one maximum set in showSums; FormResize
    // places both beside the account list at its height.
    Gauge1 = new TGauge(Panlright0);
    Gauge1->setForeColor(Qt::blue);
    Gauge1->setFont(gaugeFont);
    setHint(Gauge1, QStringLiteral("수입대 지출을 나타내는 막대 그래프..."), false);
    Gauge2 = new TGauge(Panlright0);
    Gauge2->setForeColor(Qt::red);
    Gauge2->setFont(gaugeFont);
    setHint(Gauge2, QStringLiteral("지출대 수입을 나타내는 막대 그래프...."), false);

    // Tab order: the tool panel (filter, range, order, navigator), the grid,
    // the account list.
    setTabOrder(AntGbn, fAday);
    setTabOrder(fAday, eAday);
    setTabOrder(eAday, IndexA);
    setTabOrder(IndexA, IndexB);
    setTabOrder(IndexB, NaviAunt);
    setTabOrder(NaviAunt, GrdhAunt);
    setTabOrder(GrdhAunt, AuntList);

    const QString loadFault = databaseFault(kLedgerFault);
    // IndexA and IndexB both run IndexAClick, which reloads with whichever button is now checked;
    // all three loads run under the ledger's fault text.
    connect(AntGbn, &QComboBox::activated, this, [this, loadFault] { guardedAs(loadFault, [this] { AntGbnChange(); }); });
    connect(IndexA, &QRadioButton::clicked, this, [this, loadFault] { guardedAs(loadFault, [this] { IndexAClick(); }); });
    connect(IndexB, &QRadioButton::clicked, this, [this, loadFault] { guardedAs(loadFault, [this] { IndexAClick(); }); });
    connect(rCalBtn, &QToolButton::clicked, this, &TfSubunt::rCalBtnClick);
    connect(ExitBtn0, &QToolButton::clicked, this, &TfSubunt::ExitBtn0Click);
    connect(AppBtn0, &QToolButton::clicked, this, &TfSubunt::AppBtn0Click);
    connect(EditBtn0, &QToolButton::clicked, this, &TfSubunt::EditBtn0Click);
    connect(DelBtn0, &QToolButton::clicked, this, &TfSubunt::DelBtn0Click);
    connect(VekCal1, &QToolButton::clicked, this, &TfSubunt::VekCal1Click);
    connect(BnSukBtn, &QToolButton::clicked, this, &TfSubunt::BnSukBtnClick);
    connect(ExcelBtn0, &QToolButton::clicked, this, &TfSubunt::ExcelBtn0Click);
    // Double-clicking a grid row edits it, as the edit button does.
    connect(GrdhAunt, &QTableView::doubleClicked, this, &TfSubunt::EditBtn0Click);
    connect(AuntList, &QListWidget::doubleClicked, this, &TfSubunt::AppBtn0Click);

    // Routes leaving or pressing Enter in the date edits, and key presses on the grid and account
    // list, through eventFilter.
    fAday->installEventFilter(this);
    eAday->installEventFilter(this);
    GrdhAunt->installEventFilter(this);
    AuntList->installEventFilter(this);
}

// Opens the list window on page 0 (ledger) or page 1 (addresses) unless one is already docked;
// while docked, the quit button is disabled and the user button hidden until FormClose restores
// both.
void dockListWindow(int page)
{
    if (fSubunt)
        return;
    fmain->QuitBtn->setEnabled(false);
    fmain->UserBtn->hide();
    if (page == 0) {
        fmain->hAddrBtn->setAutoRaise(true);
    } else {
        fmain->msgBar->setPanelText(0, QStringLiteral("주소록"));
        fmain->hAcuntBtn->setAutoRaise(true);
    }

    // Made with fmain as owner and then moved into the centre panel, where it fills the panel's
    // rect.
    fSubunt = new TfSubunt(fmain);
    fSubunt->setParent(fmain->PnlCenter);
    // Docked: it fills the centre panel whatever its size.
    fSubunt->setGeometry(fmain->PnlCenter->rect());
    // Watching the panel lets eventFilter refit the window to it on every resize.
    fmain->PnlCenter->installEventFilter(fSubunt);
    // The page must be set before show, because showEvent picks the fault text and first-show path
    // from the current index.
    fSubunt->nPage->setCurrentIndex(page);
    fSubunt->show();
}

void hAcuntBtnClick()
{
    guarded([] { dockListWindow(0); });
}

void TfSubunt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads; later shows keep the list as it stands.
    if (m_shown)
        return;
    m_shown = true;
    guardedAs(databaseFault(nPage->currentIndex() == 1 ? kContactsFault : kLedgerFault), [this] { FormShow(); });
}

void TfSubunt::FormShow()
{
    if (nPage->currentIndex() == 1) {
        page1Show();
        return;
    }
    AntGbn->setCurrentIndex(Ledger::FilterAll);
    // 7 marks that the range is not yet set: IndexAClick fills the default range once and sets it
    // back to 0.
    EditMode = 7;
    AuntList->clear();
    AuntList->addItems(Ledger::accountTitles());
    // An empty account list is left with no current row.
    if (AuntList->count() > 0)
        AuntList->setCurrentRow(0);
    IndexAClick();
    AuntList->setFocus();
}

void TfSubunt::IndexAClick()
{
    // Read on every click, although only the first show uses it.
    const Ledger::StoredDates stored = Ledger::storedDates();
    if (EditMode == 7) {
        // defaultRange works the range out from the stored earliest and latest dates and today's
        // date.
        const Ledger::DateRange r = Ledger::defaultRange(stored.earliest, stored.latest, QDate::currentDate());
        fAday->setMaskedText(r.from);
        eAday->setMaskedText(r.to);
        EditMode = 0;
    }
    LoadLedgerList();
}

void TfSubunt::AntGbnChange()
{
    LoadLedgerList();
}

void TfSubunt::LoadLedgerList()
{
    // Cleared before anything can fail, so if a step below throws both stay empty and
    // writeAndRecalculate reloads instead of updating from a stale list.
    m_listed.reset();
    m_wholeBalance.reset();
    THAcunt->close();
    const Ledger::ListShape shape{AntGbn->currentIndex(), IndexA->isChecked(), {fAday->maskedText(), eAday->maskedText()}};
    Ledger::loadLines(*THAcunt, Ledger::listStatement(shape.filter, shape.ascending, shape.range.from, shape.range.to));
    // Recorded only after the lines have loaded, and the balance only after it has been read.
    m_listed = shape;
    const Ledger::RangeSums sums = Ledger::rangeSums(shape.range.from, shape.range.to);
    m_wholeBalance = Ledger::wholeBalance();
    showSums(sums, *m_wholeBalance);
    GrdhAunt->setFocus();
}

void TfSubunt::showSums(const Ledger::RangeSums &sums, double wholeBalance)
{
    // Both gauges share one maximum, so their bars compare income and expense on the same scale.
    const Ledger::GaugeValues gauges = Ledger::gaugeValues(sums.income, sums.expense);
    Gauge1->setMaxValue(gauges.maximum);
    Gauge2->setMaxValue(gauges.maximum);
    Gauge1->setProgress(gauges.income);
    Gauge2->setProgress(gauges.expense);

    // Uses the same 15-wide money format that balanceWidth measured, so the text fits JanMny's
    // fixed width.
    JanMny->setText(FormatMoney(15, ToCurrency(wholeBalance)));
}

void TfSubunt::rCalBtnClick()
{
    guarded([this] {
        // The wait window stays up through both the recalculation and the reload.
        WaitWindow wait(kRecalcColour, kRecalcText);
        Ledger::recalculate(fAday->maskedText(), eAday->maskedText());
        LoadLedgerList();
    });
}

// Writes lines through Ledger::writeLines, where range is the dates of the written lines and
// changedKey is handed to the in-place update, then brings the list up to date; it returns the
// write's result whatever the refresh does.
WriteResult TfSubunt::writeAndRecalculate(WriteKind kind, const QString &sql, const SqlValues &values,
                                          const Ledger::DateRange &range, const QString &changedKey,
                                          WriteOptions options)
{
    WaitWindow wait(kRecalcColour, kRecalcText);
    // A list of a date range is brought up to date by the write itself: it
    // reads the lines of the range anyway, and with them makes the new
    // list's rows, reading only what the list does not hold.
    std::optional<Ledger::ListUpdate> update;
    // An in-place update is offered only when the last load finished (both held values set) and
    // the held list is a range list; the new shape keeps its filter and order but takes the
    // written range.
    if (m_listed && m_wholeBalance && Ledger::isRangeList(*m_listed)) {
        update.emplace();
        update->changedKey = changedKey;
        update->list = THAcunt;
        update->held = *m_listed;
        update->shape = {m_listed->filter, m_listed->ascending, range};
        update->accountNames = Ledger::accountNamesByCode();
    }
    const WriteResult result = Ledger::writeLines(kind, sql, values, range, options, update ? &*update : nullptr);
    guarded([&] {
        // After a failed write the range still in the edits is recalculated and reloaded, because
        // the edits move only after a write that changed rows.
        if (!result.ok) {
            Ledger::recalculate(fAday->maskedText(), eAday->maskedText());
            LoadLedgerList();
            return;
        }
        // The edits must move before any reload, since LoadLedgerList reads its range from them.
        if (result.rowsAffected > 0) {
            fAday->setMaskedText(range.from);
            eAday->setMaskedText(range.to);
        }
        // Reloads unless an update was offered, rows changed and showUpdatedList installed the
        // rows; a write that changes 0 rows, for example, always reloads.
        if (!(update && result.rowsAffected > 0 && showUpdatedList(*update)))
            LoadLedgerList();
    });
    return result;
}

bool TfSubunt::showUpdatedList(Ledger::ListUpdate &update)
{
    // With no rows from the write, or a new shape that is not a range list, it returns false and
    // the caller does a full reload.
    if (!update.rows || !Ledger::isRangeList(update.shape))
        return false;
    THAcunt->install(std::move(*update.rows));
    m_listed = update.shape;
    // The sums as the engine would give them, where that is sure, else
    // from the engine.
    const std::optional<Ledger::RangeSums> sums = Ledger::rangeSumsOf(update.lines);
    // Reads the held balance before it is cleared; the caller offers an update only while
    // m_wholeBalance is set.
    const std::optional<double> whole = Ledger::wholeBalanceAfter(*m_wholeBalance, update.lines);
    // Clearing first means that if the engine query below throws, no stale balance is left for the
    // next write.
    m_wholeBalance.reset();
    m_wholeBalance = whole ? *whole : Ledger::wholeBalance();
    showSums(sums ? *sums : Ledger::rangeSums(update.shape.range.from, update.shape.range.to), *m_wholeBalance);
    GrdhAunt->setFocus();
    return true;
}

void TfSubunt::fAdayExit(MaskEdit *edit)
{
    // A valid dotted date lets focus move on; any other text shows the date-format message and
    // pulls focus back.
    if (IsDateText(u'.', edit->maskedText()))
        return;
    ShowInfo(kDateFormatMessage);
    edit->setFocus();
}

// Enter in either date edit reloads with the current range; from the start date it also moves
// focus to the end date, with the cursor set at 99, beyond its ten places.
void TfSubunt::fAdayKeyPress(MaskEdit *edit)
{
    LoadLedgerList();
    if (edit == fAday) {
        eAday->setFocus();
        eAday->setCursorPosition(99);
    }
}

bool TfSubunt::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize) {
        // Keeps the docked window filling the panel that dockListWindow installed this filter on.
        setGeometry(parentWidget()->rect());
    } else if (watched == fAday || watched == eAday) {
        auto *edit = static_cast<MaskEdit *>(watched);
        if (type == QEvent::FocusOut) {
            // Leaving the edit for another control of the window; switching
            // windows, opening a pop-up or closing the window is no exit.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (edit->isVisible() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                guarded([&] { fAdayExit(edit); });
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                guardedAs(databaseFault(kLedgerFault), [&] { fAdayKeyPress(edit); });
        }
    } else if (watched == GrdhAunt && type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning the handler's result lets it consume the keys it handles, while other keys
        // reach the grid.
        return GrdhAuntKeyDown(key->key(), key->modifiers());
    } else if (watched == AuntList && type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        return AuntListKeyDown(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}

void TfSubunt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    guarded([this] { FormResize(); });
}

void TfSubunt::FormResize()
{
    // The page fills the window: the tool panel on top, under it the grid
    // and the account panel side by side.
    nPage->setGeometry(rect());
    const int w = width();
    const int h = height();
    PnelTop0->setGeometry(0, 0, w, 29);
    // The tool panel is 29 pixels high; the area under it is clamped at 0 so a very short window
    // yields no negative heights.
    const int below = std::max(0, h - 29);
    // The account panel is as wide as its header, which buildPage0 sized to hold every heading;
    // the grid gets the room left over.
    const int panelWidth = Heade->width();
    const int gridWidth = fitLedgerGrid(w - panelWidth);
    GrdhAunt->setGeometry(0, 29, gridWidth, below);
    // The panel stands right after the grid's actual width, which can be less than the room
    // offered.
    Panlright0->setGeometry(gridWidth, 29, panelWidth, below);
    // The list is 91 pixels wide under the 20-pixel header, leaving the panel's right part to the
    // gauges at x 104 and 133.
    AuntList->setGeometry(0, 20, 91, std::max(0, below - 20));

    const int exitLeft = PnelTop0->width() - exitButtonOffset();
    ExitBtn0->move(exitLeft, ExitBtn0->y());
    // ExitBtn1 belongs to the other page and is moved only when it is set.
    if (ExitBtn1)
        ExitBtn1->move(exitLeft, ExitBtn1->y());
    // The balance stands right-aligned before the exit button and its caption before it, each
    // keeping its y.
    JanMny->move(exitLeft - kBalanceGap - JanMny->width(), JanMny->y());
    Label2->move(JanMny->x() - kBalanceCaptionGap - Label2->width(), Label2->y());
    Gauge1->setGeometry(104, AuntList->y(), 19, AuntList->height());
    Gauge2->setGeometry(133, AuntList->y(), 19, AuntList->height());
}

// Returns the grid's width for the given room and sets the description column to match.
int TfSubunt::fitLedgerGrid(int room)
{
    // As designed when the columns fit, wider when the font needs it, and
    // never past room: then the description gives up what is missing.
    const int description = THAcunt->columnIndex(QStringLiteral("JKYU"));
    // Reset to the designed width first, so the header length below counts it whole and repeated
    // resizes never shrink it further.
    GrdhAunt->setColumnWidth(description, kDescriptionWidth);
    // The grid's width beyond its columns: the row header, both frame sides and a vertical scroll
    // bar.
    const int chrome = GrdhAunt->verticalHeader()->width() + 2 * GrdhAunt->frameWidth()
        + GrdhAunt->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, GrdhAunt);
    const int needed = chrome + GrdhAunt->horizontalHeader()->length();
    // Example: with needed 900 and room 850 the width is 850 and the description 280 - 50 = 230;
    // room 1000 gives 900 and no shrink; room 500 gives 500 and a description of max(60, -120) =
    // 60.
    const int width = std::clamp(room, 0, std::max(kGridWidth, needed));
    if (width < needed)
        GrdhAunt->setColumnWidth(description, std::max(kNarrowestDescription, kDescriptionWidth - (needed - width)));
    return width;
}

// The smallest window width at which each page's navigator, and on the ledger page the balance
// caption and balance, stay clear of the exit button; the wider page decides.
int narrowestListWindow()
{
    const QFontMetrics metrics(listFont());
    const int ledgerPanel = kLedgerNavigator.right() + 1 + kBalanceGap + kBalanceCaption.width()
        + kBalanceCaptionGap + balanceWidth(metrics) + kBalanceGap;
    const int addressPanel = kAddressNavigator.right() + 1 + kBalanceGap;
    return std::max(ledgerPanel, addressPanel) + exitButtonOffset();
}

void TfSubunt::ExitBtn0Click()
{
    // Goes through close(), so closeEvent and FormClose run.
    guarded([this] { close(); });
}

void TfSubunt::closeEvent(QCloseEvent *event)
{
    guarded([this] { FormClose(); });
    // The close is accepted whatever happens in FormClose.
    event->accept();
}

void TfSubunt::FormClose()
{
    // Closes the row model, then returns the main window's buttons and status text to their
    // undocked state.
    THAcunt->close();
    if (fmain) {
        fmain->QuitBtn->setEnabled(true);
        fmain->UserBtn->show();
        fmain->hAcuntBtn->setAutoRaise(false);
        fmain->hAddrBtn->setAutoRaise(false);
        fmain->msgBar->setPanelText(0, QStringLiteral("가계부"));
    }
    if (fSubunt == this)
        fSubunt = nullptr;
    // Released once the close has been handled.
    deleteLater();
}
