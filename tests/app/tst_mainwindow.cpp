// The main window fmain and the single-instance guard of the start-up.

#include "FakeProcesses.h"
#include "IniFile.h"
#include "RecordingDialogs.h"
#include "RegistryStore.h"
#include "ServerSetup.h"
#include "SingleInstance.h"
#include "TempProgramFolder.h"
#include "dMdul.h"
#include "umain.h"

#include <QAction>
#include <QFile>
#include <QLocalSocket>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showTakesSizeAndArmsTimer();
    void sizeFixedOnlyOnVistaOr7_data();
    void sizeFixedOnlyOnVistaOr7();
    void resizeKeepsPositionsFromRightEdge_data();
    void resizeKeepsPositionsFromRightEdge();
    void statusLineShowsHintUnderMouse();
    void onlyTitleStripDragsWindow();
    void f1OpensMainHelpPage();
    void helpPageByList_data();
    void helpPageByList();
    void connectionTimer_data();
    void connectionTimer();
    void comesForwardWhenAsked();

    void secondCopyIsToldAndFirstComesForward();
    void guardIgnoresOtherRequests();

private:
    // Shows fmain; the connection timer is stopped unless asked to run.
    void showMain(bool keepTimer = false);

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<RecordingBeeper> m_beeper;
    std::unique_ptr<FakeProcesses> m_processes;
    std::unique_ptr<TdMf> m_dataModule;
    std::unique_ptr<Tfmain> m_main;
};

void TestMainWindow::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_dialogs = std::make_unique<RecordingDialogs>();
    m_beeper = std::make_unique<RecordingBeeper>();
    m_processes = std::make_unique<FakeProcesses>();
    m_dataModule = std::make_unique<TdMf>();
    dMf = m_dataModule.get();
    m_main = std::make_unique<Tfmain>();
    fmain = m_main.get();
}

void TestMainWindow::cleanup()
{
    fmain = nullptr;
    m_main.reset();
    dMf = nullptr;
    m_dataModule.reset();
    m_processes.reset();
    m_beeper.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void TestMainWindow::showMain(bool keepTimer)
{
    fmain->show();
    if (!keepTimer)
        fmain->SprTimer->stop();
    QVERIFY(QTest::qWaitForWindowExposed(fmain));
}

void TestMainWindow::showTakesSizeAndArmsTimer()
{
    showMain(true);
    QCOMPARE(fmain->size(), QSize(970, 700));
    QVERIFY(fmain->SprTimer->isActive());
    QCOMPARE(fmain->windowTitle(), QStringLiteral("가계부 Pelvaro "));
    QCOMPARE(fmain->TopTitle->text(), QStringLiteral("       가계부 Pelvaro "));
    QCOMPARE(fmain->msgBar->panelText(0), QStringLiteral("가계부"));
    // Placed before it took its size: the designed 964 x 670 less a caption.
    const QRect screen = fmain->screen()->geometry();
    QCOMPARE(fmain->x(), (screen.width() - 964) / 2);
    QCOMPARE(fmain->y(), (screen.height() - (670 - 22)) / 2 - 25);
}

void TestMainWindow::sizeFixedOnlyOnVistaOr7_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("XP") << 5 << 1 << false;
    QTest::newRow("Vista") << 6 << 0 << true;
    QTest::newRow("7") << 6 << 1 << true;
    QTest::newRow("8") << 6 << 2 << false;
}

void TestMainWindow::sizeFixedOnlyOnVistaOr7()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, fixed);
    IniFile ini(m_folder->file(QStringLiteral("Pelvaro.ini")));
    const QString section = QStringLiteral("Platform");
    QVERIFY(ini.write(section, QStringLiteral("PlatformId"), QStringLiteral("2")));
    QVERIFY(ini.write(section, QStringLiteral("MajorVersion"), QString::number(major)));
    QVERIFY(ini.write(section, QStringLiteral("MinorVersion"), QString::number(minor)));
    showMain();

    QCOMPARE(fmain->size(), QSize(970, 700));
    QCOMPARE(fmain->minimumSize() == fmain->maximumSize(), fixed);
    QCOMPARE(fmain->msgBar->isSizeGripEnabled(), !fixed);
    fmain->resize(1200, 800);
    QCOMPARE(fmain->size(), fixed ? QSize(970, 700) : QSize(1200, 800));
}

void TestMainWindow::resizeKeepsPositionsFromRightEdge_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("970 x 700") << 970 << 700;
    QTest::newRow("1200 x 800") << 1200 << 800;
}

void TestMainWindow::resizeKeepsPositionsFromRightEdge()
{
    QFETCH(int, width);
    QFETCH(int, height);
    showMain();
    fmain->resize(width, height);
    QCOMPARE(fmain->width(), width);

    QCOMPARE(fmain->BtnExit->x(), width - 29);
    QCOMPARE(fmain->MinButn->x(), width - 48);
    QToolButton *const fromRight[] = {fmain->QuitBtn, fmain->Hinfo, fmain->DgaBtn, fmain->dDTZIP,
                                      fmain->HelpBtn, fmain->ExeUpDate, fmain->UserBtn};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(fromRight[i]->x(), width - 38 - 27 * i);

    const QWidget *centre = fmain->PnlCenter;
    QCOMPARE(fmain->Image1->size(), QSize(295, 181));
    QCOMPARE(fmain->Image1->x(), (centre->width() - 295) / 2);
    QCOMPARE(fmain->Image1->y(), (centre->height() - 181) / 2 + 50);
}

void TestMainWindow::statusLineShowsHintUnderMouse()
{
    showMain();
    const QString ownHint = QStringLiteral("Trundelby http://www.trundelby.co.kr  도움말 <F1>");
    QCOMPARE(Tfmain::ownHint(), ownHint);
    QCOMPARE(fmain->msgBar->panelText(1), u' ' + ownHint);

    QTest::mouseMove(fmain->hAcuntBtn, QPoint(5, 5));
    QCOMPARE(fmain->msgBar->panelText(1), QStringLiteral(" 가계부를 작성합니다."));
    QCOMPARE(fmain->hAcuntBtn->toolTip(), QStringLiteral("가계부"));

    // No hint of its own: the window's.
    QTest::mouseMove(fmain->hAddrBtn, QPoint(5, 5));
    QCOMPARE(fmain->msgBar->panelText(1), u' ' + ownHint);

    // Long part only in the status line, no tooltip.
    QTest::mouseMove(fmain->Hinfo, QPoint(5, 5));
    QCOMPARE(fmain->msgBar->panelText(1), QStringLiteral(" http://www.trundelby.co.kr  Help [F1]"));
    QVERIFY(fmain->Hinfo->toolTip().isEmpty());

    // Off the button, over the bar, which has no hint.
    QTest::mouseMove(fmain->PnlTop, QPoint(300, 5));
    QCOMPARE(fmain->msgBar->panelText(1), u' ' + ownHint);
}

void TestMainWindow::onlyTitleStripDragsWindow()
{
    showMain();
    const auto drag = [](QWidget *widget, QPoint from) {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, from + QPoint(30, 20));
        QTest::mouseRelease(widget, Qt::LeftButton, {}, from + QPoint(30, 20));
    };
    const QPoint start = fmain->pos();
    drag(fmain->PnlCenter, QPoint(20, 20));
    drag(fmain->msgBar, QPoint(300, 10));
    QCOMPARE(fmain->pos(), start);
    drag(fmain->TopTitle, QPoint(300, 10));
    QCOMPARE(fmain->pos(), start + QPoint(30, 20));
}

void TestMainWindow::f1OpensMainHelpPage()
{
    // The program folder has no web-page library: the help call reports it.
    showMain();
    fmain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmain));
    QTest::keyClick(fmain, Qt::Key_F1);
    QCOMPARE(m_beeper->beeps, (QList<QPair<int, int>>{{750, 25}}));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Newsflap.so 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다")});
}

void TestMainWindow::helpPageByList_data()
{
    QTest::addColumn<int>("listPage");
    QTest::addColumn<QString>("page");
    QTest::newRow("no list") << -1 << "pelvamain.htm";
    QTest::newRow("ledger") << 0 << "pelvaaunt.htm";
    QTest::newRow("address book") << 1 << "pelvaaddr.htm";
    QTest::newRow("other page") << 2 << "";
}

void TestMainWindow::helpPageByList()
{
    QFETCH(int, listPage);
    QFETCH(QString, page);
    QCOMPARE(helpPageFor(listPage), page);
}

void TestMainWindow::connectionTimer_data()
{
    QTest::addColumn<bool>("database");       // the delivered file is there
    QTest::addColumn<bool>("registryRefused"); // a differing entry in a read-only store
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QList<qint64>>("ended");
    QTest::addColumn<bool>("connected");

    QTest::newRow("no database") << false << false << QStringList{kDatabaseFailedMessage} << 1
                                 << QList<qint64>{42, 43} << false;
    QTest::newRow("connected") << true << false << QStringList() << 0 << QList<qint64>() << true;
    QTest::newRow("registry write refused")
        << true << true << QStringList{registryFailedMessage(QStringLiteral("Failed to set data for 'DefaultInstance'"))}
        << 0 << QList<qint64>() << true;
}

void TestMainWindow::connectionTimer()
{
    QFETCH(bool, database);
    QFETCH(bool, registryRefused);
    QFETCH(QStringList, messages);
    QFETCH(int, beeps);
    QFETCH(QList<qint64>, ended);
    QFETCH(bool, connected);

    if (database)
        QVERIFY(m_folder->copyFromBuild(QStringLiteral("DbData/hAcunt.gdb")));
    const QString store = m_folder->file(QStringLiteral("registry.dat"));
    if (registryRefused) {
        RegistryStore registry(store);
        QVERIFY(registry.openKey(QStringLiteral("\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances"), true));
        registry.writeString(QStringLiteral("DefaultInstance"), QStringLiteral("D:\\elsewhere\\"));
        QVERIFY(QFile::setPermissions(store, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // Server processes of ours run, of servers that are there.
    for (const QString &key : {QStringLiteral("Server32"), QStringLiteral("ServerOld")}) {
        const QString server = m_folder->file(key == u"Server32" ? QStringLiteral("fbserver.exe")
                                                                 : QStringLiteral("ibserver.exe"));
        QFile file(server);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(IniFile(m_folder->file(QStringLiteral("Pelvaro.ini"))).write(QStringLiteral("Database"), key, server));
    }
    m_processes->add(QStringLiteral("fbserver.exe"), 42);
    m_processes->add(QStringLiteral("ibserver.exe"), 43);
    showMain(true);

    QTRY_VERIFY_WITH_TIMEOUT(!fmain->SprTimer->isActive() && (dMf->isWriteConnected() || !m_dialogs->shown.isEmpty()),
                             10000);
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(m_beeper->beeps.size(), beeps);
    QCOMPARE(m_processes->signalled, ended);
    QCOMPARE(dMf->isWriteConnected(), connected);
    QVERIFY(fmain->isVisible());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    if (connected && !registryRefused) {
        RegistryStore registry(store);
        QVERIFY(registry.openKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run"), false));
        QCOMPARE(registry.readString(QStringLiteral("InterBaseServer")),
                 QStringLiteral("C:\\Program Files\\Firebird_2_0\\bin\\fbserver.exe -a -n"));
    }
}

void TestMainWindow::comesForwardWhenAsked()
{
    showMain();
    fmain->MinButnClick();
    QVERIFY(fmain->isMinimized());
    fmain->bringToFront();
    QVERIFY(!fmain->isMinimized());
    QVERIFY(fmain->isVisible());
}

void TestMainWindow::secondCopyIsToldAndFirstComesForward()
{
    QTemporaryDir runtime;
    auto first = std::make_unique<SingleInstance>(QStringLiteral("Pelvaro"), runtime.path());
    SingleInstance second(QStringLiteral("Pelvaro"), runtime.path());
    QVERIFY(first->claim());
    QSignalSpy asked(first.get(), &SingleInstance::comeForwardRequested);
    connect(first.get(), &SingleInstance::comeForwardRequested, fmain, &Tfmain::bringToFront);
    showMain();
    fmain->showMinimized();

    QVERIFY(!second.claim());
    reportAlreadyRunning(second);
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown[0].text, QStringLiteral(" 프로그램이 이미 실행중입니다."));
    QCOMPARE(m_dialogs->shown[0].caption, QStringLiteral(" 확인!!"));
    QCOMPARE(m_dialogs->shown[0].icon, MessageIcon::Information);
    QCOMPARE(m_dialogs->shown[0].buttons, MessageButtons::Ok);
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY(!fmain->isMinimized());

    // Once the first copy is gone, the next one runs.
    SingleInstance third(QStringLiteral("Pelvaro"), runtime.path());
    QVERIFY(!third.claim());
    first.reset();
    QVERIFY(third.claim());
}

void TestMainWindow::guardIgnoresOtherRequests()
{
    QTemporaryDir runtime;
    SingleInstance first(QStringLiteral("Pelvaro"), runtime.path());
    QVERIFY(first.claim());
    QSignalSpy asked(&first, &SingleInstance::comeForwardRequested);

    QLocalSocket socket;
    socket.connectToServer(runtime.filePath(QStringLiteral("Pelvaro.socket")));
    QVERIFY(socket.waitForConnected(2000));
    socket.write("open /etc/passwd\n");
    QVERIFY(socket.waitForBytesWritten(2000));
    QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(asked.size(), 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
