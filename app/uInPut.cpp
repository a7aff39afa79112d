#include "uInPut.h"

#include "ByteLimitedLineEdit.h"
#include "Cp949Text.h"
#include "Dialogs.h"
#include "dMdul.h"
#include "FormKit.h"
#include "LedgerLogic.h"
#include "MaskEdit.h"
#include "PlatformError.h"
#include "PlatformInfo.h"
#include "RowModel.h"
#include "umain.h"
#include "untHeader.h"
#include "uSubUnt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

TfInPut *fInPut = nullptr;

// The pictures live in the program's static library: register them by hand
// (the dialog may come up before the main window in tests).
static void loadInPutPictures()
{
    Q_INIT_RESOURCE(app);
}

namespace {

using namespace FormKit;

// The title strip's colour 8673805 as the system stores colours (0xBBGGRR).
const QColor kTitleColour(0x0D, 0x5A, 0x84);

const QString kNoDescription = QStringLiteral("가계부 내용이 입력되지 않았습니다.");

const QString kInsertLine = QStringLiteral(
    "insert into AcntBook (IDAY,JKYU,InMony, OtMony,smMony,JPNO,ETC,GCD2) Values "
    "(:IDAY,:JKYU, :InMony,:OtMony,:smMony,:JPNO,:ETC,:GCD2)");
const QString kUpdateLine = QStringLiteral(
    "Update AcntBook Set IDAY   =:IDAY, JKYU   =:JKYU, InMony =:InMony, OtMony =:OtMony, "
    "smMony =:smMony, JPNO   =:JPNO, ETC    =:ETC, GCD2   =:GCD2 where JPNO=:KeyA");

// The account code of a title, as a new line finds it; 0 when none.
int accountCodeOf(const QString &title)
{
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select CD2 from ACCOUNT where CD1=1 and GNAME=:GNAME"),
                                    {{QStringLiteral("GNAME"), title}});
    return query.next() ? query.value(0).toInt() : 0;
}

// The list window's range widened to take in a saved line's date. A date
// that is no number (a blank mask) leaves that end as it was: the line is
// saved all the same.
Ledger::DateRange widenedRange(const MaskEdit *from, const MaskEdit *to, const QString &lineDate)
{
    Ledger::DateRange range{from->maskedText(), to->maskedText()};
    try {
        range.from = MinDotDate(range.from, lineDate);
    } catch (const PlatformError &) {
    }
    try {
        range.to = MaxDotDate(range.to, lineDate);
    } catch (const PlatformError &) {
    }
    return range;
}

} // namespace

QString InPut::helpPageName(int page, int tab)
{
    switch (page) {
    case 0: return QStringLiteral("auntapp.htm");
    case 1: return QStringLiteral("addrapp.htm");
    default: return QStringLiteral("pelvacfg%1.htm").arg(tab + 1);
    }
}

int TfInPut::dateEditWidth(const QLineEdit *edit, int designWidth)
{
    // The designed width held a date in the designer's font; the substitute
    // font may need a few pixels more.
    return qMax(designWidth, edit->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 12);
}

QIcon TfInPut::okPicture()
{
    return QIcon(QStringLiteral(":/input/ok.png"));
}

QIcon TfInPut::cancelPicture()
{
    return QIcon(QStringLiteral(":/input/cancel.png"));
}

QToolButton *TfInPut::pictureButton(QWidget *parent, const QIcon &icon, int left, int top)
{
    auto *button = new QToolButton(parent);
    button->setGeometry(left, top, 51, 25);
    button->setIcon(icon);
    button->setIconSize(QSize(44, 18));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

TfInPut::TfInPut(QWidget *owner)
    : Captionless<QDialog>(owner)
{
    loadInPutPictures();
    setModal(true);
    setFont(pixelFont(12));
    setWindowIcon(QIcon(QStringLiteral(":/input/icon.png")));
    setHint(this, QStringLiteral("Trundelby ") + webHost() + QStringLiteral("  도움말 <F1>"), false);
    resize(456, 378);

    TopTitle = new QLabel(this);
    TopTitle->setAutoFillBackground(true);
    {
        QPalette palette = TopTitle->palette();
        palette.setColor(QPalette::Window, kTitleColour);
        palette.setColor(QPalette::WindowText, Qt::white);
        TopTitle->setPalette(palette);
    }
    TopTitle->setFont(pixelFont(12));
    TopTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The icon only shows; a press on it drags the dialog like the strip.
    iconBtn = new QToolButton(TopTitle);
    iconBtn->setGeometry(1, 2, 18, 19);
    iconBtn->setAutoRaise(true);
    iconBtn->setIcon(windowIcon());
    iconBtn->setIconSize(QSize(16, 16));
    iconBtn->setFocusPolicy(Qt::NoFocus);
    iconBtn->setAttribute(Qt::WA_TransparentForMouseEvents);

    nPage = new QStackedWidget(this);
    auto *sht0 = new QWidget;
    sht0->setObjectName(QStringLiteral("sht0"));
    auto *sht1 = new QWidget;
    sht1->setObjectName(QStringLiteral("sht1"));
    auto *sht2 = new QWidget;
    sht2->setObjectName(QStringLiteral("sht2"));
    nPage->addWidget(sht0);
    nPage->addWidget(sht1);
    nPage->addWidget(sht2);
    buildPage0(sht0);
    buildPage1(sht1);
    buildPage2(sht2);

    // A press on the close button must never pull the focus out of an edit
    // (that would run the edit's exit check before the dialog closes).
    mExit0 = new QPushButton(QStringLiteral("x"), this);
    mExit0->setFont(pixelFont(13, true));
    mExit0->resize(18, 18);
    mExit0->setFocusPolicy(Qt::NoFocus);
    mExit0->setAutoDefault(false);
    mExit0->raise();
    connect(mExit0, &QPushButton::clicked, this, [this] { guarded([this] { mExit0Click(); }); });

    Help1 = new QAction(QStringLiteral("도움말(Help)"), this);
    Help1->setShortcut(Qt::Key_F1);
    Help1->setShortcutContext(Qt::WindowShortcut);
    addAction(Help1);
    connect(Help1, &QAction::triggered, this, [this] { guarded([this] { Help1Click(); }); });

    FormResize();
}

TfInPut::~TfInPut()
{
    if (fInPut == this)
        fInPut = nullptr;
}

void TfInPut::buildPage0(QWidget *page)
{
    mBevel0 = new QFrame(page);
    mBevel0->setFrameStyle(QFrame::Panel | QFrame::Raised);
    mBevel0->setGeometry(4, 4, 356, 140);

    label(page, QStringLiteral("날짜"), 14, 17);
    EdtIDAY = new MaskEdit(page);
    EdtIDAY->setEditMask(QStringLiteral("####.##.##;1;_"));
    EdtIDAY->setMaxLength(10);
    EdtIDAY->setGeometry(43, 14, dateEditWidth(EdtIDAY, 64), 20);
    setTextColour(EdtIDAY, kNavy);
    setHint(EdtIDAY, QStringLiteral("검색 시작날짜를 입력합니다."), true);

    label(page, QStringLiteral("계정명"), 141, 17);
    EdtAunt = new QLabel(page);
    EdtAunt->setGeometry(182, 13, 149, 21);
    EdtAunt->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    EdtAunt->setAutoFillBackground(true);
    {
        QPalette palette = EdtAunt->palette();
        palette.setColor(QPalette::Window, Qt::white);
        EdtAunt->setPalette(palette);
    }
    EdtAunt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    label(page, QStringLiteral("적요"), 14, 51);
    EdtJKYU = new ByteLimitedLineEdit(page);
    EdtJKYU->setByteLimit(43);
    EdtJKYU->setGeometry(43, 47, 286, 21);

    label(page, QStringLiteral("지출"), 13, 82);
    EdtOTMONY = new QLineEdit(page);
    EdtOTMONY->setMaxLength(15);
    EdtOTMONY->setGeometry(43, 79, 111, 21);

    label(page, QStringLiteral("수입"), 190, 81);
    EdtINMONY = new QLineEdit(page);
    EdtINMONY->setMaxLength(15);
    EdtINMONY->setGeometry(219, 78, 111, 21);

    label(page, QStringLiteral("비고"), 13, 113);
    EdtETC = new ByteLimitedLineEdit(page);
    EdtETC->setByteLimit(15);
    EdtETC->setGeometry(43, 110, 111, 21);

    OkBtn0 = pictureButton(page, okPicture(), 205, 108);
    VodeBtn0 = pictureButton(page, cancelPicture(), 277, 108);

    // Tab order and the Enter walk follow the Tags.
    m_page0ByTag = {EdtIDAY, EdtJKYU, EdtOTMONY, EdtINMONY, EdtETC};
    for (size_t i = 0; i + 1 < m_page0ByTag.size(); ++i)
        setTabOrder(m_page0ByTag[i], m_page0ByTag[i + 1]);
    for (QWidget *edit : m_page0ByTag)
        edit->installEventFilter(this);

    for (QLineEdit *amount : {EdtOTMONY, EdtINMONY}) {
        connect(amount, &QLineEdit::textChanged, this,
                [this, amount] { guarded([this, amount] { EdtOTMONYChange(amount); }); });
    }
    connect(OkBtn0, &QToolButton::clicked, this, [this] { guarded([this] { OkBtn0Click(); }); });
    connect(VodeBtn0, &QToolButton::clicked, this, [this] { guarded([this] { mExit0Click(); }); });
}

void TfInPut::formShow()
{
    resize(width(), height() - PlatformInfo::captionHeight());
    switch (nPage->currentIndex()) {
    case 0:
        EdtIDAY->setFocus();
        // After the show, whose first focus-in puts the caret of a masked
        // edit at its first place.
        QTimer::singleShot(0, this, [this] { EdtIDAY->setCursorPosition(99); });
        break;
    case 1:
        page1Show();
        break;
    case 2:
        page2Show();
        break;
    default:
        break;
    }
}

void TfInPut::resizeEvent(QResizeEvent *event)
{
    Captionless<QDialog>::resizeEvent(event);
    FormResize();
}

void TfInPut::FormResize()
{
    TopTitle->setGeometry(0, 0, width(), 22);
    nPage->setGeometry(0, 22, width(), qMax(0, height() - 22));
    mExit0->move(width() - 26, 2);
}

void TfInPut::closeEvent(QCloseEvent *event)
{
    Captionless<QDialog>::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

void TfInPut::done(int result)
{
    FormClose();
    Captionless<QDialog>::done(result);
}

void TfInPut::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    qAcunt->close();
    if (fInPut == this)
        fInPut = nullptr;
    deleteLater();
}

void TfInPut::mExit0Click()
{
    close();
}

void TfInPut::Help1Click()
{
    ShowWebHelp(InPut::helpPageName(nPage->currentIndex(), pControl->currentIndex()));
}

void TfInPut::EdtJKYUKeyDown(QLineEdit *edit)
{
    if (!ShowSpecialChars())
        return;
    const QString picked = QGuiApplication::clipboard()->text();
    if (picked == QStringLiteral("Non"))
        return;
    // Goes in like a paste: over the selection, within the edit's limit.
    edit->insert(picked);
}

bool TfInPut::eventFilter(QObject *watched, QEvent *event)
{
    const auto isPage0Edit = [this, watched] {
        return std::find(m_page0ByTag.begin(), m_page0ByTag.end(), watched) != m_page0ByTag.end();
    };
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isPage0Edit()) {
            guarded([this, watched] { EdtIDAYKeyPress(static_cast<QWidget *>(watched)); });
            return true;
        }
        if (key->key() == Qt::Key_F11 && (watched == EdtJKYU || watched == EdtETC)) {
            guarded([this, watched] { EdtJKYUKeyDown(static_cast<QLineEdit *>(watched)); });
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // Only a move to another control of the dialog leaves the date;
        // a box or another window taking the focus does not.
        if (watched == EdtIDAY) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_closed)
                QTimer::singleShot(0, this, [this] { guarded([this] { EdtIDAYExit(); }); });
        }
        break;
    default:
        break;
    }
    return Captionless<QDialog>::eventFilter(watched, event);
}

void TfInPut::EdtIDAYKeyPress(QWidget *edit)
{
    const auto at = std::find(m_page0ByTag.begin(), m_page0ByTag.end(), edit);
    if (at == m_page0ByTag.end())
        return;
    if (at + 1 == m_page0ByTag.end())
        OkBtn0Click();
    else
        (*(at + 1))->setFocus(Qt::TabFocusReason);
}

void TfInPut::EdtIDAYExit()
{
    if (m_closed || IsDateText(u'.', EdtIDAY->maskedText()))
        return;
    ShowInfo(kDateFormatMessage);
    EdtIDAY->setFocus(Qt::OtherFocusReason);
}

void TfInPut::EdtOTMONYChange(QLineEdit *edit)
{
    const QString formatted = Ledger::FormatMoneyInput(edit->text());
    if (formatted != edit->text())
        edit->setText(formatted); // comes back here once, already formatted
    edit->setCursorPosition(int(edit->text().size()));
}

void TfInPut::OkBtn0Click()
{
    if (RemoveSpaces(EdtJKYU->text()).isEmpty()) {
        ShowInfo(kNoDescription);
        EdtJKYU->setFocus();
        return;
    }

    const WriteKind kind = saveKind(EditMode);
    QString statement;
    int accountCode = 0;
    if (kind == WriteKind::Insert) {
        KeyB = dMf->newJpno(QDateTime::currentDateTime());
        accountCode = accountCodeOf(TrimRightStr(cp949::left(EdtAunt->text(), 20)));
        statement = kInsertLine;
    } else {
        // The account cannot be changed here: the line keeps its code.
        const RowModel *list = fSubunt ? fSubunt->THAcunt : nullptr;
        const int row = list ? list->currentRow() : -1;
        accountCode = list ? int(list->integer(row, QStringLiteral("GCD2"))) : 0;
        KeyA = list ? list->text(row, QStringLiteral("JPNO")) : QString();
        KeyB = KeyA;
        statement = kUpdateLine;
    }

    const QString lineDate = EdtIDAY->maskedText();
    SqlParams values{{QStringLiteral("IDAY"), lineDate},
                     {QStringLiteral("JKYU"), cp949::left(EdtJKYU->text(), 45)},
                     {QStringLiteral("InMony"), Ledger::amountOfInput(EdtINMONY->text().trimmed())},
                     {QStringLiteral("OtMony"), Ledger::amountOfInput(EdtOTMONY->text().trimmed())},
                     {QStringLiteral("smMony"), 0.0},
                     {QStringLiteral("JPNO"), KeyB},
                     {QStringLiteral("ETC"), cp949::left(EdtETC->text(), 15)},
                     {QStringLiteral("GCD2"), accountCode}};
    if (kind == WriteKind::Update)
        values.insert(QStringLiteral("KeyA"), KeyA);

    // With the list open the line and the balances it moves are written as
    // one: a crash leaves both or neither.
    const WriteResult result = fSubunt
        ? fSubunt->writeAndRecalculate(kind, statement, values,
                                       widenedRange(fSubunt->fAday, fSubunt->eAday, lineDate), KeyB)
        : dMf->write(kind, statement, values);

    // An edit whose line has gone meanwhile changed nothing: say so rather
    // than close as if it were saved.
    if (result.ok && kind == WriteKind::Update && result.rowsAffected == 0) {
        const WriteFailureMessage message = writeFailureMessage(WriteKind::Update);
        showPlainMessage(message.text, message.caption);
    }

    if (fSubunt)
        LocateInClientData(*fSubunt->THAcunt, QStringLiteral("JPNO"), KeyB);
    close();
}
