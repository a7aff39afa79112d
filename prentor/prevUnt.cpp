#include "prevUnt.h"

#include "Glyphs.h"
#include "HeapText.h"
#include "PlatformInfo.h"
#include "PrtqDm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <optional>

TprevUntf *prevUntf = nullptr;

namespace {

const QColor kStripColour(0x0D, 0x5A, 0x84); // dark blue
constexpr int kStripHeight = 22;
constexpr int kPanelHeight = 29;

QFont pixelFont(int pixels, bool bold = false)
{
    QFont font(heapText("굴림"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A typed zoom beyond the range is taken as the nearest end when the spin
// is left: a plain spin refuses the digit that takes its text past the
// largest value, so a typed 500 would stay 50.
class ZoomSpin final : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &text, int &pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        return state == QValidator::Invalid && typedNumber(text) ? QValidator::Intermediate : state;
    }

    void fixup(QString &text) const override
    {
        if (const std::optional<int> n = typedNumber(text))
            text = textFromValue(std::clamp(*n, minimum(), maximum()));
    }

private:
    // Digits only, and few enough to stay a number.
    static std::optional<int> typedNumber(const QString &text)
    {
        const QString digits = text.trimmed();
        if (digits.isEmpty() || digits.size() > 9
            || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        return digits.toInt();
    }
};

} // namespace

TprevUntf::TprevUntf(QWidget *owner)
    : Captionless<QWidget>(owner, Qt::Window)
{
    setObjectName(heapText("prevUntf"));
    setWindowTitle(heapText("Trundelby"));
    setFont(pixelFont(12));
    resize(862, 606);

    TopTitle = new QLabel(heapText("        리포트 미리보기"), this);
    TopTitle->setObjectName(heapText("TopTitle"));
    TopTitle->setAutoFillBackground(true);
    {
        QPalette palette = TopTitle->palette();
        palette.setColor(QPalette::Window, kStripColour);
        palette.setColor(QPalette::WindowText, Qt::white);
        TopTitle->setPalette(palette);
    }
    TopTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Presses on the strip go to the window, which is dragged by them.
    TopTitle->setAttribute(Qt::WA_TransparentForMouseEvents);

    iconBtn = new QToolButton(this);
    iconBtn->setGeometry(1, 2, 18, 19);
    iconBtn->setAutoRaise(true);
    iconBtn->setIcon(printerGlyph());
    iconBtn->setFocusPolicy(Qt::NoFocus);
    iconBtn->setAttribute(Qt::WA_TransparentForMouseEvents);

    mExit0 = new QPushButton(heapText("x"), this);
    mExit0->setObjectName(heapText("mExit0"));
    mExit0->setFont(pixelFont(13, true));
    mExit0->resize(18, 18);
    mExit0->setFocusPolicy(Qt::NoFocus);
    connect(mExit0, &QPushButton::clicked, this, [this] { guarded([this] { mExit0Click(); }); });

    TopPanl = new QWidget(this);
    TopPanl->setObjectName(heapText("TopPanl"));

    mClose = new QToolButton(TopPanl);
    mClose->setObjectName(heapText("mClose"));
    mClose->setAutoRaise(true);
    mClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    mClose->resize(25, 25);
    mClose->setToolTip(heapText("닫기"));
    mClose->setFocusPolicy(Qt::NoFocus);
    connect(mClose, &QToolButton::clicked, this, [this] { guarded([this] { mExit0Click(); }); });

    Label1 = new QLabel(heapText("Zoom"), TopPanl);
    Label1->move(9, 8);
    Label1->adjustSize();

    SpinEdit = new ZoomSpin(TopPanl);
    SpinEdit->setObjectName(heapText("SpinEdit"));
    SpinEdit->setGeometry(50, 5, 45, 20);
    SpinEdit->setRange(40, 140);
    SpinEdit->setSingleStep(20);
    SpinEdit->setValue(80);
    // Typed values take effect when the spin is left (clamped to its range).
    SpinEdit->setKeyboardTracking(false);
    SpinEdit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(SpinEdit, &QSpinBox::valueChanged, this, [this] { guarded([this] { SpinEditChange(); }); });

    PrtBtn = new QToolButton(TopPanl);
    PrtBtn->setObjectName(heapText("PrtBtn"));
    PrtBtn->setGeometry(108, 3, 26, 25);
    PrtBtn->setAutoRaise(true);
    PrtBtn->setIcon(printerGlyph());
    PrtBtn->setToolTip(heapText("인쇄"));
    PrtBtn->setFocusPolicy(Qt::NoFocus);
    connect(PrtBtn, &QToolButton::clicked, this, [this] { guarded([this] { PrtBtnClick(); }); });

    FormResize();
}

TprevUntf::~TprevUntf()
{
    if (prevUntf == this)
        prevUntf = nullptr;
}

void TprevUntf::attach(QPrinter *printer)
{
    delete QRPreview;
    QRPreview = new QPrintPreviewWidget(printer, this);
    QRPreview->setObjectName(heapText("QRPreview"));
    QRPreview->setViewMode(QPrintPreviewWidget::SinglePageView);
    QRPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    QRPreview->setZoomFactor(SpinEdit->value() / 100.0);
    connect(QRPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *device) {
        guarded([this, device] {
            if (!m_report)
                return;
            QPainter painter(device);
            m_report->printOn(painter);
        });
    });
    placePreview();
    QRPreview->show();
}

void TprevUntf::formShow()
{
    resize(width(), height() - PlatformInfo::captionHeight());
}

void TprevUntf::resizeEvent(QResizeEvent *event)
{
    Captionless<QWidget>::resizeEvent(event);
    guarded([this] { FormResize(); });
}

void TprevUntf::FormResize()
{
    TopTitle->setGeometry(0, 0, width(), kStripHeight);
    mExit0->move(width() - 26, 2);
    TopPanl->setGeometry(0, kStripHeight, width(), kPanelHeight);
    mClose->move(width() - 35, 2);
    placePreview();
}

void TprevUntf::placePreview()
{
    if (QRPreview)
        QRPreview->setGeometry(0, kStripHeight + kPanelHeight, width(),
                               std::max(0, height() - kStripHeight - kPanelHeight));
}

void TprevUntf::closeEvent(QCloseEvent *event)
{
    Captionless<QWidget>::closeEvent(event);
    guarded([this] { FormClose(); });
}

void TprevUntf::FormClose()
{
    // Detaching from the run's printer ends the run; the printer goes with it.
    delete QRPreview;
    QRPreview = nullptr;
    if (m_report)
        m_report->previewStopped();
}

void TprevUntf::mExit0Click()
{
    close();
}

void TprevUntf::SpinEditChange()
{
    QCoreApplication::processEvents();
    if (QRPreview)
        QRPreview->setZoomFactor(SpinEdit->value() / 100.0);
}

void TprevUntf::PrtBtnClick()
{
    if (m_report)
        m_report->Print();
}
