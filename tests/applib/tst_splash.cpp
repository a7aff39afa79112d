#include "Splash.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

QList<TSprSfm *> waitWindows()
{
    QList<TSprSfm *> result;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TSprSfm *>(w); form && w->objectName() == u"SprSfm")
            result << form;
    }
    return result;
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { HideWait(); }

    void showWaitShowsStrip();
    void secondShowWaitReplacesFirst();
    void stripStaysLightUnderDarkTheme();
    void hideWaitWithoutWindowIsHarmless();
};

namespace {

// Counts the paints of the message while ShowWait runs.
class MessagePaints : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == u"MessageLabel")
            ++count;
        return false;
    }
};

} // namespace

void TestSplash::showWaitShowsStrip()
{
    MessagePaints paints;
    qApp->installEventFilter(&paints);
    ShowWait(1448730, QStringLiteral("자료를 재계산합니다. 잠시만..."));
    qApp->removeEventFilter(&paints);
    // The job that follows processes no events, so the text must be drawn now.
    QVERIFY(paints.count > 0);

    const QList<TSprSfm *> windows = waitWindows();
    QCOMPARE(windows.size(), 1);
    TSprSfm *form = windows.first();
    QVERIFY(form->isVisible());
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(form->size(), QSize(377, 25));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        QVERIFY((form->geometry().center() - screen->geometry().center()).manhattanLength() <= 1);

    QCOMPARE(form->MessageLabel->text(), QStringLiteral("자료를 재계산합니다. 잠시만..."));
    QVERIFY(form->MessageLabel->isVisible());
    QVERIFY(form->MessageLabel->font().bold());
    QCOMPARE(form->MessageLabel->alignment(), Qt::AlignCenter);
    // 1448730 is $161B1A: red in the low byte.
    QCOMPARE(form->MessageLabel->palette().color(QPalette::WindowText), QColor(0x1A, 0x1B, 0x16));

    QVERIFY(!form->GaugeBar->isVisible());
    QVERIFY(!form->GaugeTimer->isActive());
}

void TestSplash::secondShowWaitReplacesFirst()
{
    ShowWait(1448730, QStringLiteral("자료를 재계산합니다. 잠시만..."));
    QPointer<TSprSfm> first = waitWindows().value(0);
    QVERIFY(first);

    ShowWait(8388608, QStringLiteral("엑셀파일로 자료 전송 중입니다. 잠시만..."));
    QVERIFY(!first);
    const QList<TSprSfm *> windows = waitWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible());
    QCOMPARE(windows.first()->MessageLabel->text(), QStringLiteral("엑셀파일로 자료 전송 중입니다. 잠시만..."));
    QCOMPARE(windows.first()->MessageLabel->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));

    HideWait();
    QVERIFY(waitWindows().isEmpty());
    ShowWait(0, QString());
    QCOMPARE(waitWindows().size(), 1);
    QCOMPARE(waitWindows().first()->height(), 25);
}

// The message comes in the caller's dark colours, so the strip behind it
// must stay light whatever the desktop theme makes of window backgrounds.
void TestSplash::stripStaysLightUnderDarkTheme()
{
    const QPalette themed = QApplication::palette();
    QPalette dark = themed;
    dark.setColor(QPalette::Window, QColor(32, 32, 32));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);

    ShowWait(1448730, QStringLiteral("자료를 재계산합니다. 잠시만..."));
    const QList<TSprSfm *> windows = waitWindows();
    QApplication::setPalette(themed);
    QCOMPARE(windows.size(), 1);

    const QImage shown = windows.first()->grab().toImage();
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(240, 240, 240));
    QCOMPARE(QColor(shown.pixel(shown.width() - 3, shown.height() - 3)), QColor(240, 240, 240));
}

void TestSplash::hideWaitWithoutWindowIsHarmless()
{
    HideWait();
    ShowWait(1448730, QStringLiteral("파일 패치를 위해 프로그램을 잠시 종료합니다...."));
    HideWait();
    HideWait();
    QVERIFY(waitWindows().isEmpty());
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
