// The main window's about, home-page, download-page and update buttons,
// with a web server of the test's own standing in for the maker's site and
// recording stand-ins for the libraries and the updater.

#include "Cp949Text.h"
#include "FakeProcesses.h"
#include "IniFile.h"
#include "RecordingDialogs.h"
#include "RegistryStore.h"
#include "SmallFileSystem.h"
#include "Splash.h"
#include "TempProgramFolder.h"
#include "UpdateTestSupport.h"
#include "umain.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The about call must end with '|' and this text encoded as CP949, and the real about box must
// show it unchanged in its "project" label.
const QString kProject = QStringLiteral("PROJECT: 가계부 Pelvaro Ver8.1");
// Every update test expects this Yes/No question as the first dialog; the queued answer decides
// whether the update goes on.
const QString kQuestion = QStringLiteral("실행 파일을 Trund 서브에 있는 최신 파일로 패치합니다.");
const QString kArchivePath = QStringLiteral("/DTZIP/Pelvaro.zip");
// Fetched before the archive, so that a release which is not newer is refused before its archive
// is ever requested.
const QString kSignaturePath = kArchivePath + QStringLiteral(".sig");

// The text of the wait window while one is up.
QString waitText()
{
    // Takes the first visible TSprSfm among the top-level widgets; an empty result is how the
    // tests tell that no wait window is showing.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *wait = qobject_cast<TSprSfm *>(w); wait && wait->isVisible())
            return wait->MessageLabel->text();
    }
    return {};
}

// Decodes as UTF-8 and drops empty parts, so a trailing newline adds no empty last entry to
// compare against.
QStringList lines(const QString &path)
{
    return QString::fromUtf8(readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

// Sizes the watched window was given, in order.
class ResizeLog : public QObject
{
public:
    // Records each resize in arrival order and returns false so the event still reaches the window
    // and it really takes the new size.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            sizes << static_cast<QResizeEvent *>(event)->size();
        return false;
    }
    QList<QSize> sizes;
};

} // namespace

// Addresses the desktop was asked to open, and whether a watched open
// file was then kept from the programs started.
class UrlLog : public QObject
{
    Q_OBJECT
public slots:
    // Reached through QDesktopServices::setUrlHandler by the slot name "open", which must match
    // this name. The close-on-exec flag is read at the moment of opening: true means the watched
    // descriptor would not pass to a started program.
    void open(const QUrl &url)
    {
        urls << url;
        if (watchedFd >= 0)
            watchedKeptBack << ((::fcntl(watchedFd, F_GETFD) & FD_CLOEXEC) != 0);
    }

public:
    QList<QUrl> urls;
    // At -1 no flag is recorded, so watchedKeptBack stays empty.
    int watchedFd = -1;
    QList<bool> watchedKeptBack;
};

class TestMainUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aboutWithoutLibraryBeepsOnEveryClick();
    void aboutPassesItsTexts();
    void aboutBoxShowsTexts();
    void homePage_data();
    void homePage();
    void downloadPagePlacedFromWindow();

    void updateDeclinedDoesNothing();
    void updateWithoutConnection();
    void unwritableSettingsStopBeforeDownload();
    void failedDownloadKeepsSettingsAndWindow();
    void refusedRegistryIsPassedOver();
    void refusedArchive_data();
    void refusedArchive();
    void verifiedArchiveHandsOverToUpdater();
    void updaterResultShownOnce();

private:
    QString file(const QString &name) const { return m_folder->file(name); }
    // Opens the settings file anew on each call, so a read sees what the program has written
    // since.
    IniFile ini() const { return IniFile(file(QStringLiteral("Pelvaro.ini"))); }
    // Copies a built helper into the program folder under the name the program loads or starts,
    // then gives the owner read, write and execute. QFile::copy does not overwrite, so an existing
    // target makes this false.
    bool placeCopy(const QString &from, const QString &asName) const
    {
        return QFile::copy(from, file(asName))
            && QFile::setPermissions(file(asName), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A null signature leaves the ".sig" page unset, so its request gets whatever the server
    // answers for a page it does not have.
    void serveUpdate(const QByteArray &archive, const QByteArray &signature)
    {
        m_server->setPage(kArchivePath, archive);
        if (!signature.isNull())
            m_server->setPage(kArchivePath + QStringLiteral(".sig"), signature);
    }
    // Opens the key without creating it (false), so an absent key yields an empty string rather
    // than making the registry file.
    QString registryValue(const QString &name) const
    {
        RegistryStore registry;
        return registry.openKey(QStringLiteral("\\SOFTWARE\\Trundelby\\ZipList"), false) ? registry.readString(name)
                                                                                         : QString();
    }

    // Held by pointer so that cleanup() can tear them down in a set order rather than in reverse
    // declaration order.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<RecordingBeeper> m_beeper;
    std::unique_ptr<FakeProcesses> m_processes;
    std::unique_ptr<LocalWebServer> m_server;
    std::unique_ptr<TestSigner> m_signer;
    std::unique_ptr<Tfmain> m_main;
    QString m_probeLog;
    QString m_startLog;
};

void TestMainUpdate::initTestCase()
{
    // Tests hide or close the main window; this keeps that from asking the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Everything the main window reads at construction must be in place before Tfmain is made: the
// settings file with the web host and the public key, and the log paths in the environment.
void TestMainUpdate::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_dialogs = std::make_unique<RecordingDialogs>();
    m_beeper = std::make_unique<RecordingBeeper>();
    m_processes = std::make_unique<FakeProcesses>();
    m_server = std::make_unique<LocalWebServer>();
    QVERIFY(m_server->isListening());
    m_server->setPage(QStringLiteral("/"), "<html>home</html>");
    m_signer = std::make_unique<TestSigner>();
    QVERIFY(ini().write(QStringLiteral("Web"), QStringLiteral("Host"), m_server->address()));
    QVERIFY(ini().write(QStringLiteral("Update"), QStringLiteral("PublicKey"), m_signer->publicKeyText()));
    m_probeLog = file(QStringLiteral("probe.log"));
    m_startLog = file(QStringLiteral("starts.log"));
    // The probe library writes its calls to the first path and the updater probe its start line to
    // the second; each test reads them back.
    qputenv("MAKER_PROBE_LOG", QFile::encodeName(m_probeLog));
    qputenv("UPDATE_PROBE_LOG", QFile::encodeName(m_startLog));

    m_main = std::make_unique<Tfmain>();
    // The global fmain must point at the live window while a test runs; cleanup() clears it before
    // the window is destroyed.
    fmain = m_main.get();
    fmain->show();
    // Stopped right after show so the timer fires nowhere in a test.
    fmain->SprTimer->stop();
    QVERIFY(QTest::qWaitForWindowExposed(fmain));
}

void TestMainUpdate::cleanup()
{
    // The wait window is hidden first, while the main window still exists. The program folder is
    // released last, after everything that may still hold files in it.
    HideWait();
    fmain = nullptr;
    m_main.reset();
    qunsetenv("MAKER_PROBE_LOG");
    qunsetenv("UPDATE_PROBE_LOG");
    m_signer.reset();
    m_server.reset();
    m_processes.reset();
    m_beeper.reset();
    m_dialogs.reset();
    m_folder.reset();
}

// With no Infoplate.so in the folder, each click beeps and shows the message again, not only the
// first time.
void TestMainUpdate::aboutWithoutLibraryBeepsOnEveryClick()
{
    fmain->Hinfo->click();
    fmain->Hinfo->click();

    // Both clicks must produce this same pair.
    const QPair<int, int> beep(750, 25);
    QCOMPARE(m_beeper->beeps, QList({beep, beep}));
    const QString text = QStringLiteral("Infoplate.so 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다");
    QCOMPARE(m_dialogs->texts(), QStringList({text, text}));
    QCOMPARE(m_dialogs->shown.first().icon, MessageIcon::Information);
}

void TestMainUpdate::aboutPassesItsTexts()
{
    // The probe library logs "load", then the call with its arguments, then "unload".
    QVERIFY(placeCopy(QStringLiteral(UPDATE_LIBPROBE), QStringLiteral("Infoplate.so")));

    fmain->Hinfo->click();

    QCOMPARE(m_beeper->beeps.size(), 1);
    QVERIFY(m_dialogs->shown.isEmpty());
    const QList<QByteArray> log = readFile(m_probeLog).split('\n');
    QCOMPARE(log.value(0), QByteArray("load"));
    const QByteArray call = log.value(1);
    QVERIFY2(call.startsWith("AboutBox ") && call.endsWith('|' + cp949::encode(kProject)), call.constData());
    // "AboutBox |" is 10 bytes, so for an N-byte encoded project the line must be longer than 10 +
    // N bytes for anything to sit between them.
    QVERIFY(call.size() > QByteArray("AboutBox |").size() + cp949::encode(kProject).size()); // a change date
    QCOMPARE(log.value(2), QByteArray("unload"));
}

void TestMainUpdate::aboutBoxShowsTexts()
{
    QVERIFY(m_folder->linkFromBuild(QStringLiteral("Infoplate.so")));
    QString shownProject;
    QString shownDate;
    // The click blocks inside the modal box, so a 20 ms timer polls for it. It stops at the first
    // modal widget found, so the box is answered once, and reads both labels before OK closes the
    // box and lets the click return.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        answer.stop();
        shownProject = box->findChild<QLabel *>(QStringLiteral("project"))->text();
        shownDate = box->findChild<QLabel *>(QStringLiteral("changeDate"))->text();
        box->findChild<QAbstractButton *>(QStringLiteral("okButton"))->click();
    });
    answer.start(20);

    fmain->Hinfo->click();

    QCOMPARE(shownProject, kProject);
    QVERIFY(!shownDate.isEmpty());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestMainUpdate::homePage_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("opened");
    // Only http and https hosts are to be handed to the desktop; file and other schemes are
    // refused by the program itself.
    QTest::newRow("http") << "http://www.trundelby.co.kr" << true;
    QTest::newRow("https") << "https://www.trundelby.co.kr" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("other scheme") << "javascript:alert(1)" << false;
}

void TestMainUpdate::homePage()
{
    QFETCH(QString, host);
    QFETCH(bool, opened);
    QVERIFY(ini().write(QStringLiteral("Web"), QStringLiteral("Host"), host));
    UrlLog log;
    // Open as the database engine keeps its file: without close-on-exec.
    log.watchedFd = ::open(QFile::encodeName(m_folder->file(QStringLiteral("watched.gdb"))).constData(),
                           O_RDWR | O_CREAT, 0600);
    // The descriptor must not be 0, 1 or 2. The scope guard closes it even when a later QVERIFY
    // returns early.
    QVERIFY(log.watchedFd > STDERR_FILENO);
    const auto closeWatched = qScopeGuard([&] { ::close(log.watchedFd); });
    // All four schemes are routed to the log, so a refused address would still show up here if the
    // program tried to open it; unsetting them after the click keeps later tests on the default
    // handlers.
    const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                 QStringLiteral("javascript")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &log, "open");

    fmain->DgaBtn->click();

    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // Exactly one open is expected, of the host exactly as written in the settings.
    QCOMPARE(log.urls, opened ? QList<QUrl>{QUrl(host)} : QList<QUrl>{});
    // The browser the desktop starts gets none of the program's files.
    QCOMPARE(log.watchedKeptBack, opened ? QList<bool>{true} : QList<bool>{});
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestMainUpdate::downloadPagePlacedFromWindow()
{
    // With the probe as Newsflap.so the button's call lands in the probe log.
    QVERIFY(placeCopy(QStringLiteral(UPDATE_LIBPROBE), QStringLiteral("Newsflap.so")));
    fmain->move(100, 40);
    // Waits for the window to report the new position, since a move can take effect only after the
    // window system answers.
    QTRY_COMPARE(fmain->pos(), QPoint(100, 40));

    fmain->dDTZIP->click();

    // The second number is computed from the window: its x of 100 plus its width minus 580; for a
    // width of 800 that is 320. The address is the configured host with "/soft.htm".
    const QByteArray expected = "webnote 125 " + QByteArray::number(100 + fmain->width() - 580) + " 580 560 "
        + m_server->address().toLatin1() + "/soft.htm";
    QCOMPARE(readFile(m_probeLog).split('\n').value(1), expected);
}

void TestMainUpdate::updateDeclinedDoesNothing()
{
    m_dialogs->answers = {MessageAnswer::No};

    fmain->ExeUpDate->click();

    QCOMPARE(m_dialogs->texts(), QStringList{kQuestion});
    QCOMPARE(m_dialogs->shown.first().buttons, MessageButtons::YesNo);
    // A No answer ends the update before any request, settings key or registry file.
    QVERIFY(m_server->requests.isEmpty());
    QVERIFY(ini().keys(QStringLiteral("ZipList")).isEmpty());
    QVERIFY(!QFile::exists(RegistryStore::defaultPath()));
}

void TestMainUpdate::updateWithoutConnection()
{
    // Nothing listens at this host, so the connection test fails and a second message follows the
    // question.
    QVERIFY(ini().write(QStringLiteral("Web"), QStringLiteral("Host"), LocalWebServer::closedAddress()));
    m_dialogs->answers = {MessageAnswer::Yes};

    fmain->ExeUpDate->click();

    QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, QStringLiteral("인터넷에 연결되지 않았습니다.")}));
    QVERIFY(ini().keys(QStringLiteral("ZipList")).isEmpty());
    QVERIFY(!QFile::exists(RegistryStore::defaultPath()));
    QVERIFY(fmain->isEnabled());
}

void TestMainUpdate::unwritableSettingsStopBeforeDownload()
{
    const QString path = file(QStringLiteral("Pelvaro.ini"));
    // Owner and group may only read, so the program's first settings write fails.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    m_dialogs->answers = {MessageAnswer::Yes};

    fmain->ExeUpDate->click();

    QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, QStringLiteral("Unable to write to ") + path}));
    // The connection test ran before the failed write; no download was requested after it.
    QCOMPARE(m_server->requests, QStringList{QStringLiteral("GET /")});
    QVERIFY(waitText().isEmpty());
    QVERIFY(fmain->isVisible() && fmain->isEnabled());
}

// No update is served, so the signature request fails. The values written for the updater before
// the fetch stay, the window is not shrunk or disabled, and the updater is never started.
void TestMainUpdate::failedDownloadKeepsSettingsAndWindow()
{
    m_dialogs->answers = {MessageAnswer::Yes};
    const QSize size = fmain->size();

    fmain->ExeUpDate->click();

    QCOMPARE(m_dialogs->texts(), QStringList{kQuestion}); // no word about the failure
    QCOMPARE(m_server->requests, QStringList({QStringLiteral("GET /"), QStringLiteral("GET ") + kSignaturePath}));
    QCOMPARE(registryValue(QStringLiteral("fInifile")), QStringLiteral("Pelvaro.ini"));
    QCOMPARE(registryValue(QStringLiteral("exefile")), file(QStringLiteral("Pelvaro")));
    QCOMPARE(ini().read(QStringLiteral("ZipList"), QStringLiteral("ZipName")), QStringLiteral("Pelvaro.zip"));
    QCOMPARE(ini().read(QStringLiteral("ZipList"), QStringLiteral("ExeName")), QStringLiteral("Pelvaro"));
    // The date is written in yyyy.MM.dd form, for example 2.3.2024 as "2024.03.02".
    QCOMPARE(ini().read(QStringLiteral("ZipList"), QStringLiteral("Tempday")),
             QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    QVERIFY(fmain->isVisible() && fmain->isEnabled());
    QCOMPARE(fmain->size(), size);
    QVERIFY(waitText().isEmpty());
    QVERIFY(!QFile::exists(m_startLog));
}

// The registry holds one earlier value and is then made read-only, so neither value can be
// written; the earlier one must survive unchanged.
void TestMainUpdate::refusedRegistryIsPassedOver()
{
    {
        RegistryStore registry;
        QVERIFY(registry.openKey(QStringLiteral("\\SOFTWARE\\Trundelby\\ZipList"), true));
        registry.writeString(QStringLiteral("fInifile"), QStringLiteral("earlier.ini"));
    }
    QVERIFY(QFile::setPermissions(RegistryStore::defaultPath(), QFile::ReadOwner | QFile::ReadGroup));
    m_dialogs->answers = {MessageAnswer::Yes};

    fmain->ExeUpDate->click();

    // Neither value could be written; the update went on without a word.
    QCOMPARE(m_dialogs->texts(), QStringList{kQuestion});
    QCOMPARE(m_server->requests, QStringList({QStringLiteral("GET /"), QStringLiteral("GET ") + kSignaturePath}));
    QCOMPARE(registryValue(QStringLiteral("fInifile")), QStringLiteral("earlier.ini"));
    QCOMPARE(registryValue(QStringLiteral("exefile")), QString());
    QCOMPARE(ini().read(QStringLiteral("ZipList"), QStringLiteral("ZipName")), QStringLiteral("Pelvaro.zip"));
}

void TestMainUpdate::refusedArchive_data()
{
    QTest::addColumn<QString>("release");
    // archiveFetched tells whether a GET for the archive must appear among the requests.
    QTest::addColumn<QString>("message"); // empty: no word, as for a failed download
    QTest::addColumn<bool>("archiveFetched");
    const QString signature = QStringLiteral("받은 업그레이드 파일의 서명을 확인할 수 없어 패치하지 않습니다.");
    const QString tooLarge = QStringLiteral("업그레이드 파일이 허용된 크기(1MB)보다 커서 패치하지 않습니다.");
    QTest::newRow("no signature on the site") << "missing" << "" << false;
    QTest::newRow("signed with another key") << "stranger" << signature << true;
    QTest::newRow("archive not the one signed") << "changed" << signature << true;
    QTest::newRow("endless signature") << "endless signature" << signature << false;
    QTest::newRow("no archive on the site") << "no archive" << "" << true;
    QTest::newRow("same release again")
        << "8.1" << QStringLiteral("받은 업그레이드 파일(버전 8.1)이 지금 프로그램(버전 8.1)보다 새롭지 않아 패치하지 않습니다.")
        << false;
    QTest::newRow("older release")
        << "7.9" << QStringLiteral("받은 업그레이드 파일(버전 7.9)이 지금 프로그램(버전 8.1)보다 새롭지 않아 패치하지 않습니다.")
        << false;
    QTest::newRow("too large") << "large" << tooLarge << true;
    QTest::newRow("endless archive") << "endless" << tooLarge << true;
    QTest::newRow("updater missing")
        << "no updater" << QStringLiteral("업그레이드 프로그램(UpDate)을 시작할 수 없어 패치하지 않습니다.") << true;
}

void TestMainUpdate::refusedArchive()
{
    QFETCH(QString, release);
    QFETCH(QString, message);
    QFETCH(bool, archiveFetched);
    // An archive that a broken size cap let through would fill the disk
    // it is written to: the program folder is on a small file system.
    SmallFileSystem disk(8 * 1024 * 1024);
    if (release == u"endless" && !disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString folder = disk.ready() ? disk.path() + u'/' : m_folder->path();
    if (disk.ready()) {
        QVERIFY(QFile::copy(file(QStringLiteral("Pelvaro.ini")), folder + QStringLiteral("Pelvaro.ini")));
        // Points the program at the copied settings on the small disk; the guard sets the variable
        // back to the program folder even when a check fails.
        qputenv("PELVARO_HOME", QFile::encodeName(folder));
    }
    const auto homeBack = qScopeGuard([&] { qputenv("PELVARO_HOME", QFile::encodeName(m_folder->path())); });
    IniFile settings(folder + QStringLiteral("Pelvaro.ini"));
    // Every row but "no updater" gets an executable UpDate, so a refusal can't come from a missing
    // updater.
    if (release != u"no updater") {
        QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROBE), folder + QStringLiteral("UpDate")));
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("UpDate"), QFile::ReadOwner | QFile::ExeOwner));
    }
    QVERIFY(writeFile(folder + QStringLiteral("post.cds"), "old rows"));
    // Caps the archive at 1 MB; the "large" row's 1100 KiB of random bytes exceeds 1024 KiB.
    QVERIFY(settings.write(QStringLiteral("Update"), QStringLiteral("MaxArchiveMB"), QStringLiteral("1")));
    QByteArray archive = makeZip({{QStringLiteral("Pelvaro"), "replacement"}});
    TestSigner stranger;
    if (release == u"missing") {
        serveUpdate(archive, QByteArray());
    } else if (release == u"stranger") {
        serveUpdate(archive, stranger.signRelease(archive, kNewerVersion));
    } else if (release == u"changed") {
        // The signature covers the archive without the appended "tail", so the archive served
        // differs from the one signed.
        serveUpdate(archive + "tail", m_signer->signRelease(archive, kNewerVersion));
    } else if (release == u"endless signature") {
        serveUpdate(archive, QByteArray());
        m_server->setEndless(kSignaturePath);
    } else if (release == u"no archive") {
        m_server->setPage(kSignaturePath, m_signer->signRelease(archive, kNewerVersion));
    } else if (release == u"large") {
        archive = makeZip({{QStringLiteral("post.cds"), randomBytes(1100 * 1024)}});
        serveUpdate(archive, m_signer->signRelease(archive, kNewerVersion));
    } else if (release == u"endless") {
        serveUpdate(QByteArray(), m_signer->signRelease(archive, kNewerVersion));
        m_server->setEndless(kArchivePath);
    } else if (release == u"no updater") {
        serveUpdate(archive, m_signer->signRelease(archive, kNewerVersion));
    } else {
        // In the remaining rows the row name is the signed version, compared with the running 8.1;
        // equal or lower is refused.
        serveUpdate(archive, m_signer->signRelease(archive, release));
    }
    m_dialogs->answers = {MessageAnswer::Yes};
    // The settings the update writes for the updater may change; nothing else.
    const QStringList written = {QStringLiteral("Pelvaro.ini"), QStringLiteral("registry.dat")};
    // The two files the update writes for the updater are left out of the snapshot, since they may
    // change.
    const QMap<QString, QByteArray> before = folderSnapshot(folder, written);

    fmain->ExeUpDate->click();

    QCOMPARE(m_dialogs->texts(), message.isEmpty() ? QStringList{kQuestion} : QStringList({kQuestion, message}));
    QVERIFY(fmain->isVisible() && fmain->isEnabled());
    // Nothing fetched is left behind.
    QCOMPARE(folderSnapshot(folder, written), before);
    QVERIFY(!QFile::exists(m_startLog)); // the updater never started
    // The signature file comes first and tells the version: the archive
    // of a release that is not newer is never asked for.
    QCOMPARE(m_server->requests.mid(0, 2), QStringList({QStringLiteral("GET /"), QStringLiteral("GET ") + kSignaturePath}));
    QCOMPARE(m_server->requests.contains(QStringLiteral("GET ") + kArchivePath), archiveFetched);
}

void TestMainUpdate::verifiedArchiveHandsOverToUpdater()
{
    QVERIFY(placeCopy(QStringLiteral(UPDATE_PROBE), QStringLiteral("UpDate")));
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "new rows"}});
    serveUpdate(archive, m_signer->signRelease(archive, kNewerVersion));
    m_dialogs->answers = {MessageAnswer::Yes};

    // While the archive is fetched the wait window is up and the window
    // takes no command: neither F1 nor a button.
    QStringList duringDownload;
    // Runs when the server handles the archive request, that is, while the download is under way:
    // it samples the wait text and the window's state, then tries F1 and the help button, which
    // must both be ignored.
    m_server->onRequest = [&](const QString &path) {
        if (path != kArchivePath)
            return;
        duringDownload << waitText() << (fmain->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        QTest::keyClick(fmain, Qt::Key_F1);
        QTest::mouseClick(fmain->HelpBtn, Qt::LeftButton);
    };
    // Installed before the click so every resize of the closing shrink is recorded.
    ResizeLog resizes;
    fmain->installEventFilter(&resizes);
    const QSize size = fmain->size();

    fmain->ExeUpDate->click();

    QCOMPARE(duringDownload,
             QStringList({QStringLiteral("업그레이드 파일을 다운받고 있습니다. 잠시만..."), QStringLiteral("disabled")}));
    QCOMPARE(m_dialogs->texts(), QStringList{kQuestion});
    QVERIFY(m_beeper->beeps.isEmpty()); // F1 would have beeped for the missing help library
    QCOMPARE(readFile(file(QStringLiteral("Pelvaro.zip"))), archive);

    // Shrunk in steps of 3 both ways until nothing is left, then closed.
    QVERIFY(resizes.sizes.size() >= 2);
    // Each step takes 3 from both width and height: 800x600 becomes 797x597, then 794x594.
    QCOMPARE(resizes.sizes.first(), size - QSize(3, 3));
    QCOMPARE(resizes.sizes.at(1), size - QSize(6, 6));
    QVERIFY(!fmain->isVisible());
    QVERIFY(waitText().isEmpty());

    // The updater started by its full path, to wait for this process,
    // with the values it reads.
    QTRY_COMPARE(lines(m_startLog), QStringList{file(QStringLiteral("UpDate")) + QStringLiteral(" --wait-for ")
                                                + QString::number(QCoreApplication::applicationPid())});
    QCOMPARE(registryValue(QStringLiteral("exefile")), file(QStringLiteral("Pelvaro")));
    QCOMPARE(ini().read(QStringLiteral("ZipList"), QStringLiteral("ZipName")), QStringLiteral("Pelvaro.zip"));
}

void TestMainUpdate::updaterResultShownOnce()
{
    const QString text = QStringLiteral("업그레이드를 마쳤습니다. 버전: 8.2");
    // Left in the program folder as the updater would leave it, for the next program start to
    // find.
    QVERIFY(leaveUpdateResult(m_folder->path(), text));

    // The restarted program shows what the updater left, once.
    auto restarted = std::make_unique<Tfmain>();
    restarted->show();
    // The first window created afterwards shows the text as information and deletes the result
    // file.
    QTRY_COMPARE(m_dialogs->texts(), QStringList{text});
    QCOMPARE(m_dialogs->shown.first().icon, MessageIcon::Information);
    QVERIFY(!QFile::exists(file(QStringLiteral("UpDate.result"))));
    restarted.reset();

    auto next = std::make_unique<Tfmain>();
    next->show();
    QVERIFY(QTest::qWaitForWindowExposed(next.get()));
    // Gives a delayed showing a chance to run; the dialog texts must still hold only the first
    // showing.
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs->texts(), QStringList{text});
}

// With widgets in use QTEST_MAIN builds a QApplication; the moc include that follows is needed
// because both Q_OBJECT classes live in this .cpp file.
QTEST_MAIN(TestMainUpdate)
#include "tst_mainupdate.moc"
