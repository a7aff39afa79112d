// The settings page (page 2) of the entry dialog: the opener on the main
// window's settings button, the page control with its four tabs, and the
// account-title tab.

#include "uInPut.h"

#include "ByteLimitedLineEdit.h"
#include "Cp949Text.h"
#include "dMdul.h"
#include "FormKit.h"
#include "LedgerLogic.h"
#include "MaskEdit.h"
#include "ProgramFolder.h"
#include "RowModel.h"
#include "MainWindowBox.h"
#include "umain.h"
#include "untHeader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace FormKit;

// Shown by OkBtn2_0Click when the typed title is empty or only spaces; nothing is written then and
// the editor stays open.
const QString kNoTitle = QStringLiteral("계정명이 입력되지 않았습니다.");
// The one question DelBtnClick asks; a No deletes nothing, yet the focus still goes back to the
// grid.
const QString kAskDelete = QStringLiteral("자료를 정말 삭제하시겠습니까??");
// The colour 1448730 of the back-up and reset texts (0xBBGGRR).
const QColor kTextColour(0x1A, 0x1B, 0x16);

// Each button made here takes no focus, so a click leaves the focus in the edit or grid it was in;
// flat sets auto-raise.
QToolButton *toolButton(QWidget *parent, const QRect &place, bool flat)
{
    auto *button = new QToolButton(parent);
    button->setGeometry(place);
    button->setAutoRaise(flat);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The small raised frame with a flat button right of an edit.
QToolButton *framedButton(QWidget *parent, int left, int top, const QString &hint)
{
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The frame sits 2 up and 2 left so the button placed at (2, 2) inside it lands at left, top;
    // rGbnBtn at 323, 107 gets its frame at 321, 105, just right of an edit that starts at 21 and
    // is 300 wide.
    frame->setGeometry(left - 2, top - 2, 23, 22);
    QToolButton *button = toolButton(frame, QRect(2, 2, 19, 18), true);
    button->setText(QStringLiteral("…"));
    setHint(button, hint, true);
    return button;
}

// Keeps the tab's grid at the left below the button panel when the tab resizes.
class AccountTabLayout final : public QObject
{
public:
    // Parented to the tab, so it is deleted with it; it only watches, it never owns the panel or
    // the grid.
    AccountTabLayout(QWidget *tab, QWidget *panel, QWidget *grid)
        : QObject(tab), m_panel(panel), m_grid(grid)
    {
        tab->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent *>(event)->size();
            // The panel spans the whole width at 27 high; the grid keeps its 185 width and takes
            // the rest of the height, held at 0 when the tab is shorter than 27 (a tab 20 high
            // gives 0, not -7).
            m_panel->setGeometry(0, 0, size.width(), 27);
            m_grid->setGeometry(0, 27, 185, qMax(0, size.height() - 27));
        }
        // Answers false so the tab still handles its own resize.
        return false;
    }

private:
    QWidget *m_panel;
    QWidget *m_grid;
};

} // namespace

QString InPut::accountRowNumber(int recordNumber)
{
    // The number with a space after it, cut to three characters: 7 gives "7 ", 12 gives "12 ", 123
    // gives "123" and 1234 also gives "123".
    return (QString::number(recordNumber) + u' ').left(3);
}

QString InPut::defaultBackupFolder()
{
    // The folder used when the settings hold no back-up folder.
    return programFolder() + QStringLiteral("BakUp/");
}

QString InPut::backupFolderToCreate(const QString &pathText)
{
    QString folder = pathText.trimmed();
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    return folder;
}

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_items(new QButtonGroup(this))
{
    // The group itself can be reached by Tab and then hands the focus to its checked item.
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // Each button's id is its index, so itemIndex and setItemIndex speak in list positions.
        m_items->addButton(button, i);
        layout->addWidget(button);
    }
}

int TRadioGroup::itemIndex() const
{
    // -1 while nothing is checked; OkBtn2_2Click treats anything but 0 as a restore.
    return m_items->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // An index with no button changes nothing.
    if (QAbstractButton *button = m_items->button(index))
        button->setChecked(true);
}

QRadioButton *TRadioGroup::item(int index) const
{
    // Null for an index with no button.
    return static_cast<QRadioButton *>(m_items->button(index));
}

void TRadioGroup::focusInEvent(QFocusEvent *event)
{
    // The base handler runs first, and only then is the focus passed on.
    QGroupBox::focusInEvent(event);
    // The focus belongs on the checked item.
    if (QAbstractButton *checked = m_items->checkedButton())
        checked->setFocus(Qt::OtherFocusReason);
}

void TfInPut::buildPage2(QWidget *page)
{
    pControl = new QTabWidget(page);
    pControl->setDocumentMode(true);
    setHint(pControl, QStringLiteral("Trundelby ") + webHost() + QStringLiteral("  "), false);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(pControl);

    // Tab 0: account titles.
    TabSheet0 = new QWidget;
    Panel1 = new QFrame(TabSheet0);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    AppBtn = toolButton(Panel1, QRect(5, 3, 50, 22), true);
    AppBtn->setIcon(QIcon(QStringLiteral(":/input/add.png")));
    setHint(AppBtn, QStringLiteral("계정과목을 추가합니다."), true);
    EdtBtn = toolButton(Panel1, QRect(55, 3, 50, 22), true);
    EdtBtn->setIcon(QIcon(QStringLiteral(":/input/edit.png")));
    setHint(EdtBtn, QStringLiteral("계정과목을 수정합니다."), true);
    DelBtn = toolButton(Panel1, QRect(105, 3, 50, 22), true);
    DelBtn->setIcon(QIcon(QStringLiteral(":/input/delete.png")));
    setHint(DelBtn, QStringLiteral("계정과목을 삭제합니다."), true);
    for (QToolButton *button : {AppBtn, EdtBtn, DelBtn})
        button->setIconSize(QSize(44, 18));

    qAcunt = new RowModel(this);
    // The row number is worked out from the row, not stored: row 0 shows "1 ".
    const int rNo = qAcunt->addCalculatedColumn(QStringLiteral("rNo"), 3, [](const RowModel &, int row) {
        return QVariant(InPut::accountRowNumber(row + 1));
    });
    // Twenty wide, as the title edit's byte limit and the cut in OkBtn2_0Click.
    const int gname = qAcunt->addStringColumn(QStringLiteral("GNAME"), 20);
    // The account code, hidden from view; the update, the delete and the locate after each reload
    // go by it.
    const int code = qAcunt->addIntegerColumn(QStringLiteral("CD2"));
    qAcunt->setColumnTitle(rNo, QStringLiteral("No"));
    qAcunt->setColumnAlignment(rNo, Qt::AlignRight | Qt::AlignVCenter);
    qAcunt->setColumnTitle(gname, QStringLiteral("계  정  과  목"));

    GrdAcunt = new QTableView(TabSheet0);
    GrdAcunt->setModel(qAcunt);
    GrdAcunt->setColumnHidden(code, true);
    GrdAcunt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdAcunt->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdAcunt->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdAcunt->setShowGrid(true);
    GrdAcunt->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GrdAcunt->verticalHeader()->setDefaultSectionSize(18);
    GrdAcunt->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GrdAcunt->verticalHeader()->setFixedWidth(11);
    GrdAcunt->setColumnWidth(rNo, 30);
    GrdAcunt->setColumnWidth(gname, 120);
    {
        // The selected row stays marked while the grid has no focus.
        QPalette palette = GrdAcunt->palette();
        // The inactive colours are copied from the active ones.
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        GrdAcunt->setPalette(palette);
    }
    new AccountTabLayout(TabSheet0, Panel1, GrdAcunt);

    EdtAcunt = new ByteLimitedLineEdit(TabSheet0);
    EdtAcunt->setByteLimit(20);
    EdtAcunt->setGeometry(204, 44, 139, 21);
    EdtAcunt->setText(QStringLiteral("12345678901234567890"));
    // Titles are text, so composing through an input method is allowed here.
    EdtAcunt->setAttribute(Qt::WA_InputMethodEnabled);
    setHint(EdtAcunt, QStringLiteral("계정과목을 입력합니다."), true);
    OkBtn2_0 = pictureButton(TabSheet0, okPicture(), 214, 83);
    VodeBtn2_0 = pictureButton(TabSheet0, cancelPicture(), 286, 83);
    // The tab opens browsing: grid enabled, title read-only, OK and cancel off.
    setAccountEditing(false);
    pControl->addTab(TabSheet0, QStringLiteral("계정과목관리"));

    // The grid and the list move together.
    connect(qAcunt, &RowModel::currentRowChanged, this, [this](int row) {
        guarded([this, row] { qAcuntAfterScroll(row); });
    });
    // qAcuntAfterScroll sets the grid's index only when it differs from the row, which ends the
    // round trip between these two connections.
    connect(GrdAcunt->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { qAcunt->setCurrentRow(current.row()); });

    connect(AppBtn, &QToolButton::clicked, this, [this] { guarded([this] { AppBtnClick(); }); });
    connect(EdtBtn, &QToolButton::clicked, this, [this] { guarded([this] { EdtBtnClick(); }); });
    connect(DelBtn, &QToolButton::clicked, this, [this] { guarded([this] { DelBtnClick(); }); });
    connect(OkBtn2_0, &QToolButton::clicked, this, [this] { guarded([this] { OkBtn2_0Click(); }); });
    connect(VodeBtn2_0, &QToolButton::clicked, this, [this] { guarded([this] { VodeBtn2_0Click(); }); });

    // Tab 1: contact groups.
    TabSheet1 = new QWidget;
    setTextColour(label(TabSheet1, QStringLiteral("주소록 구분은 한글 2자(4Byte)씩 ;로 구분하여 입력 합니다."), 20, 40),
                  Qt::black);
    label(TabSheet1, QStringLiteral("주소록 구분"), 21, 86);
    GuBnEdt = navyEdit(TabSheet1, 21, 106, 300, 85);
    rGbnBtn = framedButton(TabSheet1, 323, 107,
                           QStringLiteral("정렬|현재 주소록에 관리되어있는 구분 내용을 재정렬 합니다."));
    OkBtn2_1 = pictureButton(TabSheet1, okPicture(), 74, 172);
    VodeBtn2_1 = pictureButton(TabSheet1, cancelPicture(), 208, 172);
    pControl->addTab(TabSheet1, QStringLiteral("주소록구분"));

    // Tab 2: back-up and restore.
    TabSheet2 = new QWidget;
    BakGbn = new TRadioGroup(QStringLiteral(" 작업구분 "),
                             {QStringLiteral(" 기초자료를 백업합니다."),
                              QStringLiteral(" 백업 파일을 기초자료로 복구합니다.")},
                             TabSheet2);
    BakGbn->setGeometry(21, 27, 327, 73);
    // Back-up is the preselected job.
    BakGbn->setItemIndex(0);
    setTextColour(BakGbn, kTextColour);
    setTextColour(label(TabSheet2, QStringLiteral("파일경로"), 21, 113), kTextColour);
    PathEdt = navyEdit(TabSheet2, 21, 133, 300, 85);
    PathBtn = framedButton(TabSheet2, 323, 134, QStringLiteral("경로변경|백업 및 복구경로를 변경합니다."));
    OkBtn2_2 = pictureButton(TabSheet2, okPicture(), 74, 172);
    VodeBtn2_2 = pictureButton(TabSheet2, cancelPicture(), 208, 172);
    pControl->addTab(TabSheet2, QStringLiteral("백업＆백구"));

    // Tab 3: data reset.
    TabSheet3 = new QWidget;
    {
        QLabel *warning = label(TabSheet3, QStringLiteral("!! 초기화 한 자료는 백업 파일이 없는 한 복구할 수 없습니다."), 18, 24);
        warning->setFixedWidth(332);
        setTextColour(warning, kTextColour);
    }
    Check1 = new QCheckBox(QStringLiteral("가계부내용을 초기화 합니다."), TabSheet3);
    Check1->setGeometry(39, 67, 190, 17);
    Pakpanl = new QFrame(TabSheet3);
    Pakpanl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Pakpanl->setGeometry(39, 89, 292, 30);
    {
        auto *caption = new QLabel(QStringLiteral("이전 가계부 내용을 모두 초기화 합니다. "), Pakpanl);
        caption->setGeometry(70, 2, 220, 26);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Pakday = new MaskEdit(Pakpanl);
    Pakday->setEditMask(QStringLiteral("####.##.##;1;_"));
    Pakday->setMaxLength(10);
    Pakday->setGeometry(4, 5, dateEditWidth(Pakday, 63), 20);
    setTextColour(Pakday, kNavy);
    setHint(Pakday, QStringLiteral("구간검색 시작날짜를 입력합니다."), true);
    // Hidden until Check1 is checked; Check1Click shows it and fills in today's date.
    Pakpanl->hide();
    Check2 = new QCheckBox(QStringLiteral("주소록 내용을 초기화 합니다."), TabSheet3);
    Check2->setGeometry(39, 129, 190, 17);
    OkBtn2_3 = pictureButton(TabSheet3, okPicture(), 74, 172);
    // Off until one of the two boxes is checked, as Check1Click sets it.
    OkBtn2_3->setEnabled(false);
    VodeBtn2_3 = pictureButton(TabSheet3, cancelPicture(), 208, 172);
    pControl->addTab(TabSheet3, QStringLiteral("자료초기화"));

    // Only after every control of the data tabs exists, since it connects their buttons and
    // watches Pakday.
    connectDataTabs();
    connect(pControl, &QTabWidget::currentChanged, this,
            [this](int index) { guarded([this, index] { pControlChange(index); }); });
}

void UserBtnClick()
{
    guarded([] {
        fInPut = new TfInPut(fmain);
        try {
            // The dialog's right edge ends 10 left of the main window's right edge (offset 380,
            // width 370), 70 below its top.
            const QRect main = fmain ? outerBox(fmain) : QRect();
            fInPut->move(main.left() + main.width() - 380, main.top() + 70);
            fInPut->resize(370, 375);
            // Index 2 of the stacked pages is the settings page.
            fInPut->nPage->setCurrentIndex(2);
            {
                // Picking the first tab here is no user's tab change.
                const QSignalBlocker quiet(fInPut->pControl);
                fInPut->pControl->setCurrentIndex(0);
            }
            fInPut->TopTitle->setText(CenterText(QStringLiteral("계정등록＆자료관리"), 35));

            // A stored text wider than 85 raises the edit's byte limit to its width, so it is
            // shown whole; without a setting the three default groups are shown.
            InPut::setWholeText(fInPut->GuBnEdt, 85,
                                ReadIniStr(kSettingsFile, QStringLiteral("명함구분"), QStringLiteral("fcGJg"),
                                           QStringLiteral("가족;동창;기타")));
            QString path = ReadIniStr(kSettingsFile, QStringLiteral("백업폴더"), QStringLiteral("fbPath"), QString());
            if (path.isEmpty())
                path = InPut::defaultBackupFolder();
            InPut::setWholeText(fInPut->PathEdt, 85, path);
            // Whether the folder could be made shows only when it is used.
            QDir().mkpath(InPut::backupFolderToCreate(fInPut->PathEdt->text()));

            fInPut->exec();
        } catch (...) {
            // The dialog is freed before the error goes on to guarded, which reports it.
            delete fInPut;
            throw;
        }
        delete fInPut; // nullptr once the dialog has closed
    });
}

void TfInPut::page2Show()
{
    // The accounts are read again each time the page comes up.
    loadAccounts();
    GrdAcunt->setFocus();
}

void TfInPut::pControlChange(int index)
{
    switch (index) {
    case 0:
        GrdAcunt->setFocus();
        break;
    case 1:
        GuBnEdt->setFocus();
        // 99 takes the cursor to the end of any shorter text.
        GuBnEdt->setCursorPosition(99);
        break;
    case 2:
        BakGbn->setFocus();
        break;
    case 3:
        // Unchecking raises toggled only for a box that was checked, so the panel and OK button
        // are also reset directly for the case where both boxes already were unchecked.
        Check1->setChecked(false);
        Check2->setChecked(false);
        Pakpanl->hide();
        OkBtn2_3->setEnabled(false);
        break;
    default:
        break;
    }
}

void TfInPut::loadAccounts()
{
    // Only rows with CD1 = 1, in ODER order; the insert below writes CD1 = 1 so a new title
    // appears in this list.
    dMf->openQuery(*qAcunt, QStringLiteral("Select * from Account\nwhere CD1=1 Order By  ODER"));
}

void TfInPut::qAcuntAfterScroll(int row)
{
    // No current row, as in an empty list: the edit keeps its text.
    if (row < 0)
        return;
    EdtAcunt->setText(qAcunt->text(row, QStringLiteral("GNAME")));
    const QModelIndex current = qAcunt->index(row, qAcunt->columnIndex(QStringLiteral("GNAME")));
    if (GrdAcunt->currentIndex().row() != row)
        GrdAcunt->setCurrentIndex(current);
}

QString TfInPut::currentAccountTitle() const
{
    return qAcunt->text(qAcunt->currentRow(), QStringLiteral("GNAME"));
}

void TfInPut::setAccountEditing(bool editing)
{
    // The grid is off while editing, so the current row an update takes its CD2 from cannot move.
    GrdAcunt->setEnabled(!editing);
    // While browsing the edit only shows the current title.
    EdtAcunt->setReadOnly(!editing);
    OkBtn2_0->setEnabled(editing);
    VodeBtn2_0->setEnabled(editing);
}

void TfInPut::AppBtnClick()
{
    setAccountEditing(true);
    EdtAcunt->clear();
    EdtAcunt->setFocus();
    // EditMode is the same field page 1 reads; OkBtn2_0Click turns it into the write kind through
    // saveKind.
    EditMode = 1;
}

void TfInPut::EdtBtnClick()
{
    // An empty list has no title to change.
    if (qAcunt->isEmpty())
        return;
    setAccountEditing(true);
    EdtAcunt->setFocus();
    // The cursor is at the start of the existing title.
    EdtAcunt->setCursorPosition(0);
    EditMode = 2;
}

void TfInPut::VodeBtn2_0Click()
{
    setAccountEditing(false);
    EdtAcunt->setText(currentAccountTitle());
}

void TfInPut::OkBtn2_0Click()
{
    const QString typed = EdtAcunt->text();
    if (RemoveSpaces(typed).isEmpty()) {
        ShowInfo(kNoTitle);
        return;
    }

    const WriteKind kind = saveKind(EditMode);
    // Cut by cp949::left to 20, the width the GNAME column has in the model.
    const QString title = cp949::left(typed, 20);
    if (kind == WriteKind::Insert) {
        // KeyB keeps the new code for the locate after the reload; KeyA keeps the new order.
        const AccountKeys keys = dMf->newAccountKeys();
        KeyB = QString::number(keys.code);
        KeyA = QString::number(keys.order);
        dMf->write(kind, QStringLiteral("insert into ACCOUNT (GNAME,ODER, CD1,CD2) Values (:GNAME,:ODER,:CD1,:CD2)"),
                   {{QStringLiteral("GNAME"), title},
                    {QStringLiteral("ODER"), keys.order},
                    {QStringLiteral("CD1"), 1},
                    {QStringLiteral("CD2"), keys.code}});
    } else {
        // The code of the row the disabled grid held while editing.
        KeyB = qAcunt->text(qAcunt->currentRow(), QStringLiteral("CD2"));
        dMf->write(kind, QStringLiteral("Update ACCOUNT Set GNAME=:GNAME where CD1=1 and CD2=:CD2"),
                   {{QStringLiteral("GNAME"), title}, {QStringLiteral("CD2"), KeyB.toInt()}});
    }

    // Saved or not, the list is read again and the editor goes back to browsing.
    loadAccounts();
    // The saved row, or the new one, becomes current again after the reload.
    LocateInQuery(*qAcunt, QStringLiteral("CD2"), KeyB);
    setAccountEditing(false);
    // Shows the title of the row the locate ended on.
    EdtAcunt->setText(currentAccountTitle());
}

void TfInPut::DelBtnClick()
{
    // An empty list has no title to delete.
    if (qAcunt->isEmpty())
        return;
    if (AskYesNo(kAskDelete)) {
        QStringList codes;
        // All codes in list order, so keyAfterDelete can pick from them before the row is gone.
        for (int row = 0; row < qAcunt->rowCount(); ++row)
            codes << qAcunt->text(row, QStringLiteral("CD2"));
        const int current = qAcunt->currentRow();
        // The code of the row to delete; the row to land on afterwards is chosen before the delete
        // and the reload.
        KeyA = codes.value(current);
        KeyB = Ledger::keyAfterDelete(codes, current);

        dMf->write(WriteKind::Delete, QStringLiteral("Delete from ACCOUNT where\nCD1=1 and CD2=:CD2"),
                   {{QStringLiteral("CD2"), KeyA.toInt()}});
        loadAccounts();
        LocateInQuery(*qAcunt, QStringLiteral("CD2"), KeyB);
    }
    // The grid gets the focus back whichever answer was given.
    GrdAcunt->setFocus();
}
