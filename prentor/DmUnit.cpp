#include "DmUnit.h"

#include "EllipsisIcon.h"
#include "Glyphs.h"
#include "HeapText.h"
#include "LabelLayout.h"
#include "Library.h"
#include "MaskEdit.h"
#include "PlatformError.h"
#include "PlatformInfo.h"
#include "Printers.h"
#include "PrtqDm.h"
#include "SdLabel.h"
#include "prevUnt.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cstdint>
#include <exception>

TMainf *Mainf = nullptr;

namespace {

// Colours as the forms give them (0xBBGGRR) turned into QColor.
const QColor kFormColour(0xD9, 0xD8, 0xCC);     // light grey-beige
const QColor kStripColour(0x0D, 0x5A, 0x84);    // dark blue
const QColor kHeadingColour(0x00, 0x00, 0x40);  // dark blue text
const QColor kHeadingShadow(0xE1, 0xE1, 0xE1);  // light grey
const QColor kComboTint(0xE8, 0xFF, 0xF5);      // pale green
const QColor kPrinterTint(0xEE, 0xFA, 0xFF);    // pale blue
const QColor kNavy(0x00, 0x00, 0x80);

constexpr int kStripHeight = 21;

QFont pixelFont(const char *family, int pixels)
{
    QFont font(heapText(family));
    font.setPixelSize(pixels);
    return font;
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QLabel *caption(QWidget *parent, const char *text, int left, int top)
{
    auto *result = new QLabel(heapText(text), parent);
    result->move(left, top);
    result->adjustSize();
    return result;
}

QComboBox *editableCombo(QWidget *parent, const QRect &geometry, const QColor &tint)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(geometry.x(), geometry.y(), geometry.width(), 21);
    setColour(combo, QPalette::Base, tint);
    return combo;
}

struct ShiftRun {
    int from;
    int to;
    int step;
};

// The shift lists: each value right-aligned in three characters.
QStringList shiftItems(std::initializer_list<ShiftRun> runs)
{
    QStringList items;
    for (const ShiftRun &run : runs) {
        for (int value = run.from; value <= run.to; value += run.step)
            items << QString::number(value).rightJustified(3, u' ');
    }
    return items;
}

} // namespace

TMainf::TMainf(std::unique_ptr<Printers> printers, QWidget *owner)
    : Captionless<QDialog>(owner)
    , m_printers(std::move(printers))
{
    setObjectName(heapText("Mainf"));
    setModal(true);
    setFont(pixelFont("굴림", 12));
    setWindowIcon(printerGlyph());
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, kFormColour);
    // The client area once the caption height is taken off at the show.
    resize(474, 217 + PlatformInfo::captionHeight());

    Shape1 = new QWidget(this);
    Shape1->setAutoFillBackground(true);
    setColour(Shape1, QPalette::Window, kStripColour);

    iconBtn = new QToolButton(Shape1);
    iconBtn->setGeometry(1, 1, 18, 19);
    iconBtn->setAutoRaise(true);
    iconBtn->setIcon(windowIcon());
    iconBtn->setFocusPolicy(Qt::NoFocus);
    iconBtn->setAttribute(Qt::WA_TransparentForMouseEvents);

    TopTitle = new QLabel(heapText("     DM주소 인쇄"), Shape1);
    TopTitle->setObjectName(heapText("TopTitle"));
    TopTitle->move(26, 5);
    TopTitle->adjustSize();
    TopTitle->resize(std::max(95, TopTitle->width()), 12);
    setColour(TopTitle, QPalette::WindowText, Qt::white);

    mExit0 = new QToolButton(Shape1);
    mExit0->setObjectName(heapText("mExit0"));
    mExit0->setAutoRaise(true);
    mExit0->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    mExit0->setGeometry(455, 1, 18, 19);
    mExit0->setFocusPolicy(Qt::NoFocus);
    connect(mExit0, &QToolButton::clicked, this, [this] { guarded([this] { mVodeClick(); }); });

    dxContainer1 = new QFrame(this);
    QWidget *box = dxContainer1;

    SdLabel31 = new TSdLabel(box);
    SdLabel31->setText(heapText("Print"));
    SdLabel31->setGeometry(13, 13, 30, 13);
    SdLabel31->setFont(pixelFont("굴림", 12));
    setColour(SdLabel31, QPalette::WindowText, kHeadingColour);
    SdLabel31->setShadowColor(kHeadingShadow);
    SdLabel31->setShadowDepth(1);
    SdLabel31->setShadowDirection(sdUpLeft);

    PrtComb1 = editableCombo(box, {53, 9, 400, 21}, kPrinterTint);
    PrtComb1->setObjectName(heapText("PrtComb1"));

    caption(box, "주   소", 13, 44);
    pAddr = new QLineEdit(box);
    pAddr->setObjectName(heapText("pAddr"));
    pAddr->setGeometry(53, 41, 400, 21);
    pAddrButton = pAddr->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    connect(pAddrButton, &QAction::triggered, this, [this] { guarded([this] { pAddrButtonClick(); }); });

    caption(box, "업체명", 13, 82);
    pSangHo = new QLineEdit(box);
    pSangHo->setObjectName(heapText("pSangHo"));
    pSangHo->setGeometry(53, 79, 204, 21);

    caption(box, "성명", 272, 82);
    pName = new QLineEdit(box);
    pName->setObjectName(heapText("pName"));
    pName->setGeometry(305, 79, 96, 21);

    pGubn = editableCombo(box, {403, 79, 51, 21}, kComboTint);
    pGubn->setObjectName(heapText("pGubn"));
    pGubn->setMaxVisibleItems(25);
    for (const char *honorific : {"귀하", "귀중", "앞", "받음", "貴下", "貴中", "前"})
        pGubn->addItem(heapText(honorific));
    pGubn->setCurrentIndex(0);

    caption(box, "ZIPNo", 13, 122);
    pPost = new MaskEdit(box);
    pPost->setObjectName(heapText("pPost"));
    pPost->setEditMask(heapText("###-###;1;_"));
    pPost->setMaxLength(7);
    // Wide enough for a whole code in the substitute font.
    pPost->setGeometry(53, 117, std::max(57, pPost->fontMetrics().horizontalAdvance(heapText("000-000")) + 12), 21);

    ChkPost = new QCheckBox(box);
    ChkPost->setObjectName(heapText("ChkPost"));
    ChkPost->move(117, 118);
    ChkPost->setChecked(true);

    caption(box, "서체", 175, 122);
    pFont = editableCombo(box, {207, 117, 51, 21}, kComboTint);
    pFont->setObjectName(heapText("pFont"));
    for (const char *family : {"굴림", "바탕", "돋움", "궁서"})
        pFont->addItem(heapText(family));
    pFont->setEditText(heapText("바탕"));

    caption(box, "여백", 272, 122);
    QFont serif = pixelFont("MS Serif", 11);
    for (auto [text, left] : {std::pair {"Top", 337}, std::pair {"Left", 408}}) {
        QLabel *heading = caption(box, text, left, 104);
        heading->setFont(serif);
        heading->adjustSize();
        setColour(heading, QPalette::WindowText, kNavy);
    }
    TopMgn = editableCombo(box, {335, 118, 45, 21}, Qt::white);
    TopMgn->setObjectName(heapText("TopMgn"));
    TopMgn->addItems(shiftItems({{0, 500, 10}, {550, 550, 10}}));
    TopMgn->setEditText(heapText("   0"));
    LftMgn = editableCombo(box, {406, 118, 45, 21}, Qt::white);
    LftMgn->setObjectName(heapText("LftMgn"));
    LftMgn->addItems(shiftItems({{0, 150, 10}, {200, 500, 50}}));
    LftMgn->setEditText(heapText("   0"));

    button_OK = new QPushButton(heapText("확인(&O)"), box);
    button_OK->setObjectName(heapText("button_OK"));
    button_OK->setGeometry(124, 157, 78, 23);
    button_Cancel = new QPushButton(heapText("취소(&C)"), box);
    button_Cancel->setObjectName(heapText("button_Cancel"));
    button_Cancel->setGeometry(266, 157, 78, 23);
    // Enter walks the fields; it presses no button.
    for (QPushButton *button : {button_OK, button_Cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(button_OK, &QPushButton::clicked, this, [this] { guarded([this] { button_OKClick(); }); });
    connect(button_Cancel, &QPushButton::clicked, this, [this] { guarded([this] { mVodeClick(); }); });

    QWidget *tabOrder[] = {pAddr, pSangHo, pName, pGubn, pPost, ChkPost, pFont,
                           TopMgn, LftMgn, button_OK, button_Cancel, PrtComb1};
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    // The honorific combo keeps the focus while its line edit shows the
    // text: its keys reach the combo, so the combo is the one watched.
    for (QWidget *control : {static_cast<QWidget *>(pAddr), static_cast<QWidget *>(pSangHo),
                             static_cast<QWidget *>(pName), static_cast<QWidget *>(pGubn),
                             static_cast<QWidget *>(pPost)})
        control->installEventFilter(this);

    Shape1->setGeometry(0, 0, 474, kStripHeight);
    dxContainer1->setGeometry(0, kStripHeight, 474, 217 - kStripHeight);
}

TMainf::~TMainf()
{
    if (Mainf == this)
        Mainf = nullptr;
}

void TMainf::showSettings(const LabelSettings &settings)
{
    pAddr->setText(settings.address);
    pSangHo->setText(settings.company);
    pName->setText(settings.name);
    pPost->setMaskedText(settings.postCode);
    pFont->setEditText(settings.fontName);
    TopMgn->setEditText(settings.topShift);
    LftMgn->setEditText(settings.leftShift);
}

LabelSettings TMainf::remembered() const
{
    LabelSettings settings;
    settings.fontName = pFont->currentText();
    settings.topShift = TopMgn->currentText();
    settings.leftShift = LftMgn->currentText();
    return settings;
}

void TMainf::formShow()
{
    FormShow();
}

void TMainf::FormShow()
{
    resize(width(), height() - PlatformInfo::captionHeight());
    mExit0->move(455, mExit0->y());
    PrtComb1->clear();
    // The installed printers and the "PDF" entry after them.
    PrtComb1->addItems(m_printers->names());
    PrtComb1->setCurrentIndex(m_printers->currentIndex());
    pAddr->setFocus();
    // After the show, whose first focus-in selects the whole address.
    QTimer::singleShot(0, this, [this] {
        guarded([this] { pAddr->setCursorPosition(std::min(99, int(pAddr->text().size()))); });
    });
    // A print service that did not answer is told of over the dialog, once
    // it shows.
    QTimer::singleShot(0, this, [this] { guarded([this] { m_printers->checkPrinterListAnswered(); }); });
}

int TMainf::tagOf(QObject *control) const
{
    if (control == pAddr)
        return 1;
    if (control == pSangHo)
        return 2;
    if (control == pName || control == pGubn)
        return 3;
    if (control == pPost)
        return 4;
    return 0;
}

bool TMainf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && tagOf(watched) > 0) {
            guarded([this, watched] { pAddrKeyPress(watched); });
            return true;
        }
        if (key == Qt::Key_PageDown && watched == pAddr) {
            guarded([this] { pAddrButtonClick(); });
            return true;
        }
    }
    return Captionless<QDialog>::eventFilter(watched, event);
}

void TMainf::pAddrKeyPress(QObject *sender)
{
    switch (tagOf(sender)) {
    case 1: pSangHo->setFocus(Qt::TabFocusReason); break;
    case 2: pName->setFocus(Qt::TabFocusReason); break;
    case 3: pPost->setFocus(Qt::TabFocusReason); break;
    default: break; // the last field keeps the focus
    }
}

void TMainf::pAddrButtonClick()
{
    Library postrove(Library::inProgramFolder(heapText("Postrove.so")));
    // Without the postal search the field simply stays as it is.
    if (!postrove.load())
        return;
    using PostNmbrFn = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    const auto postNmbr = postrove.resolveAs<PostNmbrFn>("PostNmbr");
    if (!postNmbr) {
        postrove.unload();
        // The system's number for a library without the export.
        showPlainMessage(QString::number(127));
        return;
    }

    // An exception object may live in the library: keep its text and let
    // it go before the library does.
    bool failed = false;
    QString error;
    try {
        postNmbr(y() - 150, x() + 100, 2 * height() + 200, 454);
    } catch (const std::exception &e) {
        failed = true;
        error = messageOf(e);
    } catch (...) {
        failed = true;
        error = unknownErrorText();
    }
    postrove.unload();
    if (failed)
        throw PlatformError(error);

    const auto pick = label::readPostalPick(QGuiApplication::clipboard()->text());
    if (!pick)
        return;
    pAddr->setText(pick->address);
    pPost->setMaskedText(pick->postCode);
    pAddr->setFocus();
}

void TMainf::mVodeClick()
{
    close();
}

void TMainf::done(int result)
{
    if (prevUntf)
        prevUntf->close();
    Captionless<QDialog>::done(result);
}

void TMainf::button_OKClick()
{
    // One report and one preview at a time: a further press shows the open one.
    if (prevUntf) {
        prevUntf->raise();
        prevUntf->activateWindow();
        return;
    }

    const int selected = PrtComb1->findText(PrtComb1->currentText());
    if (selected >= 0)
        m_printers->setCurrentIndex(selected);

    auto report = std::make_unique<TPrtqDmf>(*m_printers);
    report->printerIndex = selected;
    LabelJob &job = report->job;
    job.leftShift = label::shiftOnPage(LftMgn->currentText(), label::leftShiftLimits());
    job.topShift = label::shiftOnPage(TopMgn->currentText(), label::topShiftLimits());
    job.fontName = pFont->currentText();
    job.address = pAddr->text();
    job.nameLine = label::nameLineText(pSangHo->text(), pName->text(), pGubn->currentText());
    job.postCode = label::postLineText(pPost->maskedText(), ChkPost->isChecked());

    // Declared after the report: it goes first.
    std::unique_ptr<TprevUntf> preview(new TprevUntf(this));
    prevUntf = preview.get();
    preview->setGeometry(x() - 70, y() + 20, width() + 140, height() + 100);
    preview->SpinEdit->setValue(80);

    TPrtqDmf *run = report.get();
    report->OnPreview = [run](QPrinter *sender) { run->QuickRepPreview(sender); };
    report->Preview();
}
