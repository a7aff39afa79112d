// The widget-side platform pieces: the error guard, the caption-less base,
// the SQL-wait cursor, the font substitutions, the main window's box and
// the painted wait for a blocking job.

#include "Captionless.h"
#include "FontSubstitutions.h"
#include "Guard.h"
#include "MainWindowBox.h"
#include "PaintedWait.h"
#include "RecordingDialogs.h"
#include "SqlWaitCursor.h"

#include <QBitmap>
#include <QDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QTest>

namespace {

// Throws from its event handler, as a handler that forgot its guard would.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw PlatformError(QStringLiteral("잘못된 값입니다: 42"));
        return QObject::event(e);
    }
};

// Shrinks itself in its show handler, as the forms do, and notes the size
// it has when the window system is given the window.
class ShrinkingDialog : public Captionless<QDialog>
{
public:
    QSize sizeWhenMade;

protected:
    void formShow() override { resize(width(), height() - 23); }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::WinIdChange && sizeWhenMade.isEmpty())
            sizeWhenMade = size();
        return Captionless<QDialog>::event(e);
    }
};

class CountingDialog : public Captionless<QDialog>
{
public:
    int shows = 0;
    bool failInShow = false;

protected:
    void formShow() override
    {
        ++shows;
        if (failInShow)
            throw PlatformError(QStringLiteral("show failed"));
    }
};

Qt::CursorShape overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::CustomCursor; // CustomCursor: none set
}

} // namespace

class TestPlatformUi : public QObject
{
    Q_OBJECT
private slots:
    void guardedShowsStandardError_data();
    void guardedShowsStandardError();
    void applicationCatchesHandlerException();

    void captionlessIsFrameless();
    void formShowRunsOnce();
    void formShowErrorIsShown();
    void formShowSizeGoesOutWithTheWindow();
    void dragByBody();

    void sqlWaitCursorNests();
    void sqlWaitCursorOnError();
    void sqlWaitCursorWithoutImageIsArrow();

    void fontSubstitutions_data();
    void fontSubstitutions();

    void mainWindowBox();

    void paintedWaitKeepsLoopRunning();
    void paintedWaitRethrows();
};

void TestPlatformUi::guardedShowsStandardError_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("databaseMessage"); // guardedAs's; empty: guarded
    QTest::addColumn<QString>("message");
    QTest::newRow("platform error") << 0 << QString() << QStringLiteral("자료를 읽을 수 없습니다.");
    QTest::newRow("standard exception") << 1 << QString() << QStringLiteral("vector::at");
    QTest::newRow("anything else") << 2 << QString() << QStringLiteral("알 수 없는 오류가 발생했습니다.");
    // The engine's own text is English and may name the database file.
    QTest::newRow("database error") << 3 << QString() << kDatabaseFaultText;
    // A handler's own words for the database's failure, and for nothing else.
    const QString ledgerFault = databaseFault(QStringLiteral("가계부 자료를 읽을 수 없습니다."));
    QTest::newRow("database error, own words") << 3 << ledgerFault << ledgerFault;
    QTest::newRow("conversion error, own words")
        << 0 << ledgerFault << QStringLiteral("'        ' is not a valid floating point value");
    QTest::newRow("user error, own words") << 4 << ledgerFault << QStringLiteral("계정과목을 먼저 등록해 주세요.");
    QTest::newRow("anything else, own words") << 2 << ledgerFault << QStringLiteral("알 수 없는 오류가 발생했습니다.");
}

void TestPlatformUi::guardedShowsStandardError()
{
    QFETCH(int, kind);
    QFETCH(QString, databaseMessage);
    QFETCH(QString, message);
    RecordingDialogs dialogs;
    bool after = false;
    const auto body = [&] {
        if (kind == 0)
            throw PlatformError(message);
        if (kind == 1)
            throw std::out_of_range(message.toStdString());
        if (kind == 3)
            throw DatabaseError(QStringLiteral("no permission for SELECT access to TABLE ACNTBOOK\n"
                                               "/home/user/.local/share/Pelvaro/DbData/hAcunt.gdb"));
        if (kind == 4)
            throw UserError(message);
        throw 42;
        after = true;
    };
    if (databaseMessage.isEmpty())
        guarded(body);
    else
        guardedAs(databaseMessage, body);
    QVERIFY(!after);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, message);
    QCOMPARE(dialogs.shown[0].caption, applicationTitle());
    QCOMPARE(dialogs.shown[0].icon, MessageIcon::Critical);
    QCOMPARE(dialogs.shown[0].buttons, MessageButtons::Ok);
}

void TestPlatformUi::applicationCatchesHandlerException()
{
    RecordingDialogs dialogs;
    ThrowingObject object;
    // Through the event loop, where an exception must never arrive.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&object, QEvent::User);
    QCOMPARE(dialogs.texts(), QStringList {QStringLiteral("잘못된 값입니다: 42")});

    // And a direct send returns normally as well.
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&object, &event);
    QCOMPARE(dialogs.shown.size(), 2);
}

void TestPlatformUi::captionlessIsFrameless()
{
    CountingDialog dialog;
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::Dialog));
}

void TestPlatformUi::formShowRunsOnce()
{
    CountingDialog dialog;
    QVERIFY(!dialog.hasBeenShown());
    dialog.show();
    QCOMPARE(dialog.shows, 1);
    QVERIFY(dialog.hasBeenShown());
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.shows, 1);
}

void TestPlatformUi::formShowErrorIsShown()
{
    RecordingDialogs dialogs;
    CountingDialog dialog;
    dialog.failInShow = true;
    dialog.show();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialogs.texts(), QStringList {QStringLiteral("show failed")});
}

void TestPlatformUi::formShowSizeGoesOutWithTheWindow()
{
    // A size changed once the window system has the window is reported
    // back while a window manager may still be framing it, and the place
    // that comes with the report can be the frame's unplaced corner.
    ShrinkingDialog dialog;
    dialog.setGeometry(300, 250, 456, 250);
    dialog.show();
    QCOMPARE(dialog.sizeWhenMade, QSize(456, 227));
    QCOMPARE(dialog.size(), QSize(456, 227));
}

void TestPlatformUi::dragByBody()
{
    CountingDialog dialog;
    auto *button = new QPushButton(QStringLiteral("x"), &dialog);
    button->setGeometry(150, 2, 18, 18);
    dialog.setGeometry(100, 100, 200, 120);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();

    // The offscreen platform has no system move, so the manual move runs.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(&dialog, QPoint(50, 60));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(50, 60));
    QTRY_COMPARE(dialog.pos(), start + QPoint(30, 40));

    // A press on a button is the button's, not a drag.
    const QPoint moved = dialog.pos();
    bool clicked = false;
    QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(clicked);
    QCOMPARE(dialog.pos(), moved);
}

void TestPlatformUi::sqlWaitCursorNests()
{
    setSqlWaitCursor(QCursor()); // an arrow, the default
    QCOMPARE(overrideShape(), Qt::CustomCursor);
    {
        SqlWaitCursor outer;
        QCOMPARE(overrideShape(), Qt::ArrowCursor);
        setSqlWaitCursor(QCursor(Qt::WaitCursor));
        {
            SqlWaitCursor inner;
            QCOMPARE(overrideShape(), Qt::WaitCursor);
        }
        QCOMPARE(overrideShape(), Qt::ArrowCursor);
    }
    QCOMPARE(overrideShape(), Qt::CustomCursor);
}

void TestPlatformUi::sqlWaitCursorOnError()
{
    setSqlWaitCursor(QCursor(Qt::BusyCursor));
    RecordingDialogs dialogs;
    guarded([] {
        SqlWaitCursor cursor;
        QCOMPARE(overrideShape(), Qt::BusyCursor);
        throw PlatformError(QStringLiteral("commit failed"));
    });
    QCOMPARE(overrideShape(), Qt::CustomCursor);
    QCOMPARE(dialogs.shown.size(), 1);
}

void TestPlatformUi::sqlWaitCursorWithoutImageIsArrow()
{
    // What loading an absent cursor resource gives.
    setSqlWaitCursor(QCursor(QPixmap(QStringLiteral(":/no/such/cursor.png"))));
    SqlWaitCursor cursor;
    QCOMPARE(overrideShape(), Qt::ArrowCursor);
}

void TestPlatformUi::fontSubstitutions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::newRow("굴림") << "굴림" << "NanumGothic";
    QTest::newRow("Gulim") << "Gulim" << "NanumGothic";
    QTest::newRow("돋움") << "돋움" << "NanumGothic";
    QTest::newRow("Dotum") << "Dotum" << "NanumGothic";
    QTest::newRow("굴림체") << "굴림체" << "NanumGothicCoding";
    QTest::newRow("GulimChe") << "GulimChe" << "NanumGothicCoding";
    QTest::newRow("바탕") << "바탕" << "NanumMyeongjo";
    QTest::newRow("Batang") << "Batang" << "NanumMyeongjo";
    QTest::newRow("궁서") << "궁서" << "NanumMyeongjo";
    QTest::newRow("Gungsuh") << "Gungsuh" << "NanumMyeongjo";
}

void TestPlatformUi::fontSubstitutions()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    installFontSubstitutions();
    // The family is really there and is what the text is drawn with.
    const QFontInfo info(QFont(name, 9));
    QCOMPARE(info.family(), family);
}

void TestPlatformUi::mainWindowBox()
{
    QWidget main(nullptr, Qt::FramelessWindowHint);
    main.setGeometry(100, 50, 970, 700);
    const MainWindowBox box = ::mainWindowBox(&main);
    QCOMPARE(box.top, 50);
    QCOMPARE(box.left, 100);
    QCOMPARE(box.height, 700);
    QCOMPARE(box.width, 970);
    QVERIFY(!box.maximised);
    QCOMPARE(placeDialog(box, {157, 245, 350, 475}), QPoint(347, 225));

    main.showMaximized();
    QTRY_VERIFY(::mainWindowBox(&main).maximised);
}

void TestPlatformUi::paintedWaitKeepsLoopRunning()
{
    // The job waits until this thread's timer has fired: a job run on this
    // thread, or a loop that does not run meanwhile, would never end.
    QSemaphore timerFired;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, [&] { timerFired.release(); });
    QThread *jobThread = nullptr;
    bool fired = false;
    runKeepingPainted([&] {
        jobThread = QThread::currentThread();
        QMetaObject::invokeMethod(&timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
        fired = timerFired.tryAcquire(1, 10000);
    });
    QVERIFY(fired);
    QVERIFY(jobThread != QThread::currentThread());
}

void TestPlatformUi::paintedWaitRethrows()
{
    bool caught = false;
    try {
        runKeepingPainted([] { throw UserError(QStringLiteral("기한이 지났습니다.")); });
    } catch (const UserError &e) {
        caught = e.message() == QStringLiteral("기한이 지났습니다.");
    }
    QVERIFY(caught);
}

int main(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    TestPlatformUi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platformui.moc"
