// The contact page (page 1) of the entry dialog: its controls, what it
// shows when it comes up, the Enter walk and the phone keys, the postal-code
// search and the save into the address book.

#include "uInPut.h"

#include "AddrCalls.h"
#include "AddrLogic.h"
#include "ByteLimitedLineEdit.h"
#include "Cp949Text.h"
#include "dMdul.h"
#include "EventHook.h"
#include "FormKit.h"
#include "MaskEdit.h"
#include "PlatformError.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "TrundLib.h"
#include "umain.h"
#include "untHeader.h"
#include "uSubUnt.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

using namespace FormKit;

const QString kNoName = QStringLiteral("성명이 입력되지 않았습니다.");
// The save's own failures have their messages; this is for what fails
// before it (the new key cannot be read).
const QString kSaveFault = databaseFault(QStringLiteral("주소록에 저장할 수 없습니다."));

const QString kInsertContact = QStringLiteral(
    "insert into CUSTOMER (GUBN, SANGHO,MTEL,MFAX,ADDR,EMAIL,ZIP,TAG,MMEMO,MCD) Values "
    "(:GUBN,:SANGHO,:MTEL,:MFAX,:ADDR,:EMAIL, :ZIP,:TAG,:MMEMO,:MCD)");
const QString kUpdateContact = QStringLiteral(
    "Update CUSTOMER Set GUBN=:GUBN, SANGHO=:SANGHO,MTEL=:MTEL, MFAX=:MFAX, ADDR=:ADDR, EMAIL=:EMAIL, "
    "ZIP=:ZIP, TAG=:TAG,MCD=:MCD, MMEMO=:MMEMO where MCD=:KeyA");

// Takes no text whose stored form would not fit the phone's column.
class PhoneFits final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return Addr::phoneFits(input) ? Acceptable : Invalid;
    }
};

QLineEdit *phoneEdit(QWidget *parent, int left, int top)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(Addr::kPhoneCharacters);
    edit->setValidator(new PhoneFits(edit));
    edit->setGeometry(left, top, 103, 21);
    setTextColour(edit, kNavy);
    // Digits and dashes only: nothing to compose.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

// A stored contact key, as the statements take it; a key that is no whole
// number (an edit with no contact behind it) fails the write.
int contactKey(const QString &text)
{
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    if (!ok)
        throw PlatformError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return key;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void TfInPut::buildPage1(QWidget *page)
{

    mBevel1 = new QFrame(page);
    mBevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    mBevel1->setGeometry(4, 6, 446, 193);

    auto *groupLabel = label(page, QStringLiteral("구분"), 11, 22);
    groupLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nGubn = new QComboBox(page);
    nGubn->setEditable(true);
    // No wider than its column: typing stops there, a longer group picked
    // from the list is cut to it.
    auto *groupEdit = new ByteLimitedLineEdit(nGubn);
    groupEdit->setByteLimit(Addr::kGroupBytes);
    nGubn->setLineEdit(groupEdit);
    // Enter must not add the typed text to the groups.
    nGubn->setInsertPolicy(QComboBox::NoInsert);
    nGubn->setGeometry(63, 19, 48, 21);
    nGubn->setMaxVisibleItems(20);
    {
        // Colour 16645313 as the system stores colours (0xBBGGRR).
        QPalette palette = nGubn->palette();
        palette.setColor(QPalette::Base, QColor(0xC1, 0xFD, 0xFD));
        palette.setColor(QPalette::Button, QColor(0xC1, 0xFD, 0xFD));
        nGubn->setPalette(palette);
    }

    label(page, QStringLiteral("성명"), 11, 54);
    nName = navyEdit(page, 64, 48, 103, 20);
    label(page, QStringLiteral("휴대폰"), 22, 83);
    nfax = phoneEdit(page, 64, 78);
    label(page, QStringLiteral("전화"), 11, 112);
    nTel = phoneEdit(page, 64, 107);
    label(page, QStringLiteral("주소"), 34, 142);
    nAddr = navyEdit(page, 64, 138, 354, 85);

    auto *bevel2 = new QFrame(page);
    bevel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel2->setGeometry(416, 137, 22, 21);
    SeekBtn = new QToolButton(bevel2);
    SeekBtn->setGeometry(2, 2, 19, 17);
    SeekBtn->setAutoRaise(true);
    SeekBtn->setFocusPolicy(Qt::NoFocus);
    SeekBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    setHint(SeekBtn, QStringLiteral("검색|전국 우편번호를 검색할 수 있는 창을 띄웁니다."), true);

    label(page, QStringLiteral("우편번호"), 11, 171);
    nZip = new MaskEdit(page);
    nZip->setEditMask(QStringLiteral("###-###;1;_"));
    nZip->setMaxLength(7);
    // At least as wide as designed, and wide enough for a whole code in
    // the substitute font.
    nZip->setGeometry(64, 168, qMax(61, nZip->fontMetrics().horizontalAdvance(QStringLiteral("000-000")) + 12), 21);
    setTextColour(nZip, kNavy);
    label(page, QStringLiteral("기타"), 171, 171);
    nEtc = navyEdit(page, 201, 168, 217, 30);

    aMPnl = new QFrame(page);
    aMPnl->setGeometry(177, 14, 256, 113);
    aMPnl->setAutoFillBackground(true);
    {
        QPalette palette = aMPnl->palette();
        palette.setColor(QPalette::Window, Qt::white);
        aMPnl->setPalette(palette);
    }
    nMemo = new QPlainTextEdit(aMPnl);
    nMemo->setFrameStyle(QFrame::NoFrame);
    nMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextColour(nMemo, kNavy);
    auto *memoLayout = new QVBoxLayout(aMPnl);
    memoLayout->setContentsMargins(5, 5, 5, 5);
    memoLayout->addWidget(nMemo);

    OkBtn1 = pictureButton(page, okPicture(), 109, 205);
    VodeBtn1 = pictureButton(page, cancelPicture(), 277, 205);

    setTabOrder(nName, nfax);
    setTabOrder(nfax, nTel);
    setTabOrder(nTel, nZip);
    setTabOrder(nZip, nEtc);
    setTabOrder(nEtc, nGubn);
    setTabOrder(nGubn, nAddr);
    setTabOrder(nAddr, nMemo);

    connect(OkBtn1, &QToolButton::clicked, this, [this] { guardedAs(kSaveFault, [this] { OkBtn1Click(); }); });
    connect(VodeBtn1, &QToolButton::clicked, this, [this] { guarded([this] { mExit0Click(); }); });
    connect(SeekBtn, &QToolButton::clicked, this, [this] { guarded([this] { SeekBtnClick(); }); });

    // The Enter walk, the phone keys and the special characters (F11).
    auto *hook = new EventHook(this, [this](QObject *watched, QEvent *event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        if (watched == nfax || watched == nTel) {
            bool swallowed = false;
            guarded([&] { swallowed = nfaxKeyPress(widget, key->key(), key->text()); });
            return swallowed;
        }
        if (isEnter(key->key()) && watched != nMemo) {
            guardedAs(kSaveFault, [&] { nNameKeyPress(widget); });
            return true;
        }
        if (key->key() == Qt::Key_F11 && watched != nZip) {
            guarded([&] {
                if (watched != nMemo) {
                    EdtJKYUKeyDown(static_cast<QLineEdit *>(watched));
                } else if (ShowSpecialChars()) {
                    const QString picked = QGuiApplication::clipboard()->text();
                    if (picked != QStringLiteral("Non"))
                        nMemo->insertPlainText(picked);
                }
            });
            return true;
        }
        return false;
    });
    for (QObject *watched : {static_cast<QObject *>(nName), static_cast<QObject *>(nfax), static_cast<QObject *>(nTel),
                             static_cast<QObject *>(nAddr), static_cast<QObject *>(nZip), static_cast<QObject *>(nEtc),
                             static_cast<QObject *>(nMemo)})
        hook->watch(watched);
}

void TfInPut::page1Show()
{
    nGubn->clear();
    nGubn->addItems(Addr::groupsOf(Addr::storedGroups()));
    if (nGubn->count() > 0)
        nGubn->setCurrentIndex(0);

    const RowModel *list = fSubunt ? fSubunt->THAddr : nullptr;
    if (EditMode == 2) {
        // The contact's own group, also one no longer among the groups.
        nGubn->setEditText(list ? list->text(list->currentRow(), QStringLiteral("GUBN")) : QString());
    } else {
        nMemo->clear();
        // A new contact starts in the group the address book shows.
        const QComboBox *filter = fSubunt ? fSubunt->NmGbn : nullptr;
        if (filter && filter->count() > 0 && filter->currentText() != filter->itemText(0))
            nGubn->setEditText(filter->currentText());
    }

    nName->setFocus();
    // After the show, whose first focus-in selects the whole name.
    QTimer::singleShot(0, this, [this] { nName->setCursorPosition(99); });
}

void TfInPut::nNameKeyPress(QWidget *edit)
{
    if (edit == nName)
        nfax->setFocus(Qt::TabFocusReason);
    else if (edit == nAddr)
        nZip->setFocus(Qt::TabFocusReason);
    else if (edit == nZip)
        nEtc->setFocus(Qt::TabFocusReason);
    else if (edit == nEtc)
        OkBtn1Click();
}

bool TfInPut::nfaxKeyPress(QWidget *edit, int key, const QString &text)
{
    if (!Addr::phoneKeyAccepted(key, text))
        return true;
    if (!isEnter(key))
        return false;
    if (edit == nfax)
        nTel->setFocus(Qt::TabFocusReason);
    else if (edit == nTel)
        nAddr->setFocus(Qt::TabFocusReason);
    return true;
}

void TfInPut::SeekBtnClick()
{
    if (!ShowPostalLookup(y() - 43, x() + 150, 580))
        return;
    const std::optional<Addr::PostalPick> pick = Addr::postalPickOf(QGuiApplication::clipboard()->text());
    if (!pick)
        return;
    nAddr->setText(pick->address);
    nZip->setMaskedText(pick->zip);
    // The user goes on with the rest of the address.
    nAddr->setFocus();
    nAddr->setCursorPosition(99);
}

void TfInPut::OkBtn1Click()
{
    if (RemoveSpaces(nName->text()).isEmpty()) {
        ShowInfo(kNoName);
        return;
    }

    const WriteKind kind = saveKind(EditMode);
    QString statement;
    if (kind == WriteKind::Insert) {
        KeyB = QString::number(dMf->newMcd());
        statement = kInsertContact;
    } else {
        const RowModel *list = fSubunt ? fSubunt->THAddr : nullptr;
        KeyA = list ? list->text(list->currentRow(), QStringLiteral("MCD")) : QString();
        KeyB = KeyA;
        statement = kUpdateContact;
    }

    const WriteResult result = dMf->write(kind, [&](QSqlQuery &query) {
        SqlParams values{{QStringLiteral("GUBN"), nGubn->currentText()},
                         {QStringLiteral("SANGHO"), cp949::left(nName->text(), 20)},
                         {QStringLiteral("MFAX"), PhoneDashToParen(4, nfax->text())},
                         {QStringLiteral("MTEL"), PhoneDashToParen(4, nTel->text())},
                         {QStringLiteral("ADDR"), cp949::left(nAddr->text(), 85)},
                         {QStringLiteral("ZIP"), RemoveChar(u'-', nZip->maskedText())},
                         {QStringLiteral("EMAIL"), cp949::left(nEtc->text(), 30)},
                         {QStringLiteral("MMEMO"), Addr::memoForStore(nMemo->toPlainText())},
                         {QStringLiteral("TAG"), QStringLiteral("C")},
                         {QStringLiteral("MCD"), contactKey(KeyB)}};
        if (kind == WriteKind::Update)
            values.insert(QStringLiteral("KeyA"), contactKey(KeyA));
        return dMf->execute(query, statement, values);
    });

    // An edit whose contact has gone meanwhile changed nothing: say so
    // rather than close as if it were saved.
    if (result.ok && kind == WriteKind::Update && result.rowsAffected == 0) {
        const WriteFailureMessage message = writeFailureMessage(WriteKind::Update);
        showPlainMessage(message.text, message.caption);
    }

    if (fSubunt) {
        fSubunt->NmGbnChange();
        LocateInClientData(*fSubunt->THAddr, QStringLiteral("MCD"), KeyB);
    }
    close();
}
