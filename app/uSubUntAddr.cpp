// Page 1 of the list window, the address book: docking by the main
// window's address-book button, the contact list with its group filter and
// name search, delete, the contact openers, the grid's keys and the label
// print of the current contact.

#include "uSubUnt.h"

#include "AddrCalls.h"
#include "AddrLogic.h"
#include "ByteLimitedLineEdit.h"
#include "Cp949Text.h"
#include "DialogPlacement.h"
#include "dMdul.h"
#include "EventHook.h"
#include "FormKit.h"
#include "ListGrid.h"
#include "MainWindowBox.h"
#include "MaskEdit.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "TNavigator.h"
#include "TrundLib.h"
#include "uInPut.h"
#include "umain.h"
#include "Utilities.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

using namespace FormKit;

// Over the main window's list when it is maximised, else centred on it by
// a nominal size: the contact dialog by its own designed size, the label
// dialog like the ledger-line dialog.
constexpr DialogPlacementRule kContactPlace{157, 254, 350, 458};
constexpr DialogPlacementRule kLabelPlace{157, 245, 350, 475};
constexpr int kContactHeight = 300;
constexpr int kContactWidth = 458;

// A flat speed button: it takes no focus.
QToolButton *speedButton(QWidget *parent, const QRect &place)
{
    auto *b = new QToolButton(parent);
    b->setGeometry(place);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton *textButton(QWidget *parent, const QRect &place, const QString &caption)
{
    QToolButton *b = speedButton(parent, place);
    b->setText(caption);
    return b;
}

QToolButton *glyphButton(QWidget *parent, const QRect &place, const QIcon &glyph, const QString &hint)
{
    QToolButton *b = speedButton(parent, place);
    b->setIcon(glyph);
    setHint(b, hint, true);
    return b;
}

// Typing stops at a width of code-page-949 bytes; a longer group picked
// from the list stays whole, and can be shortened.
class TypedByteLimit final : public QValidator
{
public:
    TypedByteLimit(QComboBox *combo, int bytes)
        : QValidator(combo)
        , m_combo(combo)
        , m_bytes(bytes)
    {
    }

    State validate(QString &input, int &) const override
    {
        const int width = cp949::width(input);
        if (width > m_bytes && width > cp949::width(m_last) && m_combo->findText(input) < 0)
            return Invalid;
        m_last = input;
        return Acceptable;
    }

private:
    QComboBox *m_combo;
    int m_bytes;
    mutable QString m_last; // the text as last accepted
};

// Frees the entry dialog when the command ends, through fInPut: a dialog
// that has closed has already cleared it and releases itself.
struct EntryDialogScope {
    ~EntryDialogScope() { delete std::exchange(fInPut, nullptr); }
};

} // namespace

void hAddrBtnClick()
{
    guarded([] { dockListWindow(1); });
}

void TfSubunt::buildPage1(QWidget *page)
{
    auto *topPanel = new QFrame(page);
    topPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    topPanel->setFixedHeight(29);
    PnelTop1 = topPanel;

    NmGbn = new QComboBox(PnelTop1);
    NmGbn->setEditable(true);
    // Enter must not add the typed text to the groups.
    NmGbn->setInsertPolicy(QComboBox::NoInsert);
    NmGbn->setValidator(new TypedByteLimit(NmGbn, 4));
    NmGbn->setGeometry(10, 5, 47, 20);
    NmGbn->setMaxVisibleItems(10);
    {
        QPalette palette = NmGbn->palette();
        palette.setColor(QPalette::Base, windowsColour(16514805));
        palette.setColor(QPalette::Button, windowsColour(16514805));
        NmGbn->setPalette(palette);
    }
    setHint(NmGbn, QStringLiteral("자료를 구분에 따라 필터를 합니다."), false);

    Bevel2 = new QFrame(PnelTop1);
    Bevel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel2->setGeometry(62, 3, 187, 24);
    Label3 = new QLabel(QStringLiteral("검색"), PnelTop1);
    Label3->setGeometry(68, 8, 25, 12);
    SkName = new QLineEdit(PnelTop1);
    SkName->setGeometry(94, 5, 134, 20);
    setHint(SkName, QStringLiteral("검색하고자 하는 성명을 입력합니다."), false);
    SeekBtn = glyphButton(PnelTop1, QRect(227, 5, 19, 20), style()->standardIcon(QStyle::SP_FileDialogContentsView),
                          QStringLiteral("검색|검색 문자가 포함된 성명을 찾습니다."));

    AppBtn1 = textButton(PnelTop1, QRect(258, 3, 48, 24), QStringLiteral("등록"));
    EditBtn1 = textButton(PnelTop1, QRect(307, 3, 48, 24), QStringLiteral("수정"));
    DelBtn1 = textButton(PnelTop1, QRect(356, 3, 48, 24), QStringLiteral("삭제"));
    setHint(DelBtn1, QStringLiteral("삭제|주소록 관리 내용을 삭제합니다."), false);
    DmBtn = glyphButton(PnelTop1, QRect(423, 3, 25, 24),
                        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)),
                        QStringLiteral("DM인쇄|우편 발송용 DM라벨을 출력 합니다."));
    ExcelBtn1 = glyphButton(PnelTop1, QRect(456, 3, 25, 24), style()->standardIcon(QStyle::SP_DialogSaveButton),
                            QStringLiteral("엑셀전송|주소록 관리 내용을 엑셀 파일로 전송합니다.,"));
    NavAddr = new TNavigator(PnelTop1);
    NavAddr->setGeometry(kAddressNavigator);
    ExitBtn1 = speedButton(PnelTop1, QRect(915, 1, 29, 27));
    ExitBtn1->setAutoRaise(false);
    ExitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    THAddr = new RowModel(this);
    Addr::defineContactColumns(*THAddr);
    NavAddr->setModel(THAddr);

    GdAddr = makeListGrid(page, THAddr,
                          {{"GUBN", 30}, {"SANGHO", 90}, {"MFAX", 110}, {"MTEL", 110},
                           {"PostNo", 53}, {"ADDR", 365}, {"EMAIL", 160}},
                          QStringLiteral("자료추가 F2/ 자료수정 F3/ 자료삭제 Delete/ 도움말 F1"));
    GdAddr->setFixedWidth(962);
    fitColumnTo(GdAddr, THAddr->columnIndex(QStringLiteral("PostNo")), 53, QStringLiteral("000-000"));

    // The tool panel on top; under it the grid at the left, as wide as designed.
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(PnelTop1);
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(GdAddr);
    gridRow->addStretch(1);
    pageLayout->addLayout(gridRow, 1);

    setTabOrder(NmGbn, NavAddr);
    setTabOrder(NavAddr, SkName);
    setTabOrder(SkName, GdAddr);

    // A pick or a typed character in the group filter reloads.
    const QString loadFault = databaseFault(kContactsFault);
    connect(NmGbn, &QComboBox::editTextChanged, this,
            [this, loadFault] { guardedAs(loadFault, [this] { NmGbnChange(); }); });
    connect(SeekBtn, &QToolButton::clicked, this, [this, loadFault] { guardedAs(loadFault, [this] { NmGbnChange(); }); });
    connect(SkName, &QLineEdit::textChanged, this, [this, loadFault] { guardedAs(loadFault, [this] { SkNameChange(); }); });
    connect(SkName, &QLineEdit::returnPressed, this,
            [this, loadFault] { guardedAs(loadFault, [this] { SkNameKeyPress(); }); });
    connect(AppBtn1, &QToolButton::clicked, this, &TfSubunt::AppBtn1Click);
    connect(EditBtn1, &QToolButton::clicked, this, &TfSubunt::EditBtn1Click);
    connect(DelBtn1, &QToolButton::clicked, this, &TfSubunt::DelBtn1Click);
    connect(DmBtn, &QToolButton::clicked, this, &TfSubunt::DmBtnClick);
    connect(ExcelBtn1, &QToolButton::clicked, this, &TfSubunt::ExcelBtn1Click);
    connect(ExitBtn1, &QToolButton::clicked, this, &TfSubunt::ExitBtn0Click);
    connect(GdAddr, &QTableView::doubleClicked, this, &TfSubunt::EditBtn1Click);

    auto *keys = new EventHook(this, [this](QObject *, QEvent *event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        return GdAddrKeyDown(key->key(), key->modifiers());
    });
    keys->watch(GdAddr);
}

void TfSubunt::page1Show()
{
    {
        // Filling the filter is no change of the user's.
        const QSignalBlocker quiet(NmGbn);
        NmGbn->clear();
        NmGbn->addItem(Addr::kAllGroups);
        NmGbn->addItems(Addr::groupsOf(Addr::storedGroups()));
        NmGbn->setCurrentIndex(0);
    }
    LoadContacts();
}

void TfSubunt::LoadContacts()
{
    THAddr->close();
    const Addr::Statement statement = Addr::contactListStatement(SkName->text(), NmGbn->currentText());
    dMf->openList(*THAddr, statement.sql, SqlValues(statement.bindings));
}

void TfSubunt::NmGbnChange()
{
    LoadContacts();
}

void TfSubunt::SkNameKeyPress()
{
    NmGbnChange();
    GdAddr->setFocus();
}

void TfSubunt::SkNameChange()
{
    // Clearing the search shows every name again at once; a search text
    // waits for Enter or the search button.
    if (RemoveSpaces(SkName->text()).isEmpty())
        NmGbnChange();
}

void TfSubunt::DelBtn1Click()
{
    guardedAs(databaseFault(QStringLiteral("주소록 자료를 삭제할 수 없습니다.")), [this] {
        if (THAddr->isEmpty())
            return;
        if (!AskYesNo(QStringLiteral("자료를 정말 삭제하시겠습니까??")))
            return;
        const int current = THAddr->currentRow();
        KeyA = THAddr->text(current, QStringLiteral("MCD"));
        // The neighbours that decide where the list stands afterwards.
        const int first = std::max(0, current - 1);
        const int last = std::min(THAddr->rowCount() - 1, current + 1);
        QStringList keys;
        for (int row = first; row <= last; ++row)
            keys << THAddr->text(row, QStringLiteral("MCD"));
        KeyB = Addr::keyAfterDelete(keys, current - first);

        WriteOptions options;
        options.waitCursor = false;
        dMf->write(WriteKind::Delete, QStringLiteral("Delete from CUSTOMER\nwhere MCD=:MCD"),
                   {{QStringLiteral("MCD"), THAddr->integer(current, QStringLiteral("MCD"))}}, options);
        NmGbnChange();
        LocateInClientData(*THAddr, QStringLiteral("MCD"), KeyB);
    });
}

void TfSubunt::AppBtn1Click()
{
    guardedAs(databaseFault(kContactsFault), [this] { openContact(true); });
}

void TfSubunt::EditBtn1Click()
{
    guardedAs(databaseFault(kContactsFault), [this] { openContact(false); });
}

void TfSubunt::openContact(bool newContact)
{
    // An edit needs a contact to take its values and key from.
    if (!newContact && THAddr->isEmpty())
        return;

    fInPut = new TfInPut(this);
    EntryDialogScope scope;
    fInPut->move(placeDialog(mainWindowBox(fmain), kContactPlace));
    fInPut->resize(kContactWidth, kContactHeight);
    fInPut->nPage->setCurrentIndex(1);
    if (newContact) {
        EditMode = 1;
        fInPut->TopTitle->setText(CenterText(QStringLiteral("명함내용 등록"), 35));
        fInPut->nName->clear();
        fInPut->nTel->clear();
        fInPut->nfax->clear();
        fInPut->nAddr->clear();
        fInPut->nZip->setMaskedText(QString());
        fInPut->nEtc->clear();
    } else {
        EditMode = 2;
        fInPut->TopTitle->setText(CenterText(QStringLiteral("명함내용 수정"), 35));
        const int row = THAddr->currentRow();
        fInPut->nName->setText(THAddr->text(row, QStringLiteral("SANGHO")));
        fInPut->nTel->setText(PhoneParenToDash(THAddr->text(row, QStringLiteral("MTEL"))));
        fInPut->nfax->setText(PhoneParenToDash(THAddr->text(row, QStringLiteral("MFAX"))));
        fInPut->nAddr->setText(THAddr->text(row, QStringLiteral("ADDR")));
        fInPut->nZip->setMaskedText(Addr::zipForEdit(THAddr->text(row, QStringLiteral("ZIP"))));
        fInPut->nEtc->setText(THAddr->text(row, QStringLiteral("EMAIL")));
        fInPut->nMemo->setPlainText(THAddr->text(row, QStringLiteral("MMEMO")));
    }
    fInPut->exec();
}

bool TfSubunt::GdAddrKeyDown(int key, Qt::KeyboardModifiers)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        EditBtn1Click();
        return true;
    case Qt::Key_F2:
        AppBtn1Click();
        return true;
    case Qt::Key_Delete:
        DelBtn1Click();
        return true;
    case Qt::Key_Insert:
        // Nothing is inserted into the list in place.
        return true;
    default:
        return false;
    }
}

void TfSubunt::DmBtnClick()
{
    guarded([this] {
        if (THAddr->isEmpty())
            return;
        // The label dialog takes the contact from the settings file.
        const int row = THAddr->currentRow();
        const QString section = QStringLiteral("Prentor");
        WriteIniStr(kSettingsFile, section, QStringLiteral("DmAddr"), THAddr->text(row, QStringLiteral("ADDR")));
        WriteIniStr(kSettingsFile, section, QStringLiteral("DmSangHo"), QString());
        WriteIniStr(kSettingsFile, section, QStringLiteral("DmName"), THAddr->text(row, QStringLiteral("SANGHO")));
        WriteIniStr(kSettingsFile, section, QStringLiteral("DmPost"), THAddr->text(row, QStringLiteral("PostNo")));
        const QPoint place = placeDialog(mainWindowBox(fmain), kLabelPlace);
        printAddressLabel(place.y(), place.x(), kSettingsFile);
    });
}
