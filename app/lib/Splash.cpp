#include "Splash.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace {

// The designed client width plus the frame of a dialog.
constexpr int kWaitWidth = 377;
constexpr int kWaitHeight = 25;

QPointer<TSprSfm> g_waitWindow;

constexpr int kExposeWaitMs = 500;

// The face colour of dialogs (240, 240, 240).
const QColor kStripColour(240, 240, 240);

bool isExposed(const QWidget *widget)
{
    const QWindow *window = widget->windowHandle();
    return window && window->isExposed();
}

QColor fromWindowsColour(quint32 colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

QFont formFont(bool bold)
{
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

} // namespace

TSprSfm::TSprSfm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , GaugeBar(new QProgressBar(this))
    , MessageLabel(new QLabel(this))
    , GaugeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SprSfm"));
    setWindowTitle(QStringLiteral("잠시만..."));
    setFont(formFont(false));
    // A plain light strip behind the text: a window that fills no background
    // shows black where no compositor draws what lies beneath, and the dark
    // message would vanish on it. The light is fixed, not the desktop theme's
    // window colour, which a dark theme makes as dark as the message.
    QPalette strip = palette();
    strip.setColor(QPalette::Window, kStripColour);
    setPalette(strip);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWaitWidth, 56);

    GaugeBar->setObjectName(QStringLiteral("GaugeBar"));
    GaugeBar->setGeometry(8, 11, 352, 11);
    GaugeBar->setRange(0, 100);
    GaugeBar->setValue(0);
    GaugeBar->setTextVisible(false);

    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setGeometry(8, 35, 352, 12);
    MessageLabel->setText(QStringLiteral("자료를 준비중입니다. 잠시만..."));
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setFont(formFont(true));
    MessageLabel->setAutoFillBackground(false);

    GaugeTimer->setObjectName(QStringLiteral("GaugeTimer"));
    GaugeTimer->setInterval(10);
    connect(GaugeTimer, &QTimer::timeout, this, &TSprSfm::GaugeTimerTimer);
}

void TSprSfm::GaugeTimerTimer()
{
    m_gaugeStep = m_gaugeStep >= 99 ? 0 : m_gaugeStep + 1;
    GaugeBar->setValue(m_gaugeStep);
}

void ShowWait(quint32 colour, const QString &text)
{
    HideWait();
    auto *form = new TSprSfm;
    g_waitWindow = form;

    form->GaugeTimer->stop();
    form->GaugeBar->hide();

    form->MessageLabel->setText(text);
    form->MessageLabel->move(form->MessageLabel->x(), 12);
    QPalette palette = form->MessageLabel->palette();
    palette.setColor(QPalette::WindowText, fromWindowsColour(colour));
    form->MessageLabel->setPalette(palette);

    form->setFixedSize(kWaitWidth, kWaitHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), form->size());
        frame.moveCenter(screen->geometry().center());
        form->move(frame.topLeft());
    }

    form->show();
    // Painted now: the caller's job keeps the thread busy and processes no
    // events until it is done. The window system has to show the window
    // first, which it tells through the event queue; wait for that (a
    // moment at most) with user input held back, then paint.
    QElapsedTimer clock;
    clock.start();
    while (!isExposed(form) && clock.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    form->repaint();
}

void HideWait()
{
    if (!g_waitWindow)
        return;
    TSprSfm *form = g_waitWindow;
    g_waitWindow = nullptr;
    form->hide();
    delete form;
}
