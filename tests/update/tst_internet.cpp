// The connection test and the download against a web server of the test's
// own on the loopback interface, some of its pages misbehaving: silent,
// endless, trickling.

#include "Internet.h"
#include "SmallFileSystem.h"
#include "UpdateTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Download)

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
// Loopback buffers hold a few megabytes; a client that read on would take
// hundreds before its deadline.
constexpr qint64 kReadAtMost = 32 * kMegabyte;
// Deadlines for the cases that end by one; for those that must end at the
// answer's head, sooner, so that reading on shows in the bytes sent within
// seconds; and for the rest, longer than any busy machine needs.
constexpr int kShortDeadlineMs = 500;
constexpr int kAtHeadDeadlineMs = 5000;
constexpr int kLongDeadlineMs = 60 * 1000;

bool isEndless(const QString &path)
{
    return path.startsWith(u"/endless");
}

int deadlineFor(const QString &path)
{
    if (path == u"/silent" || path == u"/trickle")
        return kShortDeadlineMs;
    return isEndless(path) ? kAtHeadDeadlineMs : kLongDeadlineMs;
}

} // namespace

class TestInternet : public QObject
{
    Q_OBJECT

private slots:
    void reachable_data();
    void reachable();
    void reachableSendsAgent();
    void download_data();
    void download();
    void downloadToFullDisk();
};

void TestInternet::reachable_data()
{
    QTest::addColumn<QString>("path"); // "closed": an address where nothing listens
    QTest::addColumn<bool>("expected");
    QTest::newRow("page answers") << "/" << true;
    QTest::newRow("page missing") << "/missing.htm" << true;
    QTest::newRow("server error") << "/broken" << true;
    QTest::newRow("endless home page") << "/endless" << true;
    QTest::newRow("no answer") << "/silent" << false;
    QTest::newRow("answer trickles") << "/trickle" << false;
    QTest::newRow("nothing listens") << "closed" << false;
    QTest::newRow("not a web address") << "file" << false;
}

void TestInternet::reachable()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    LocalWebServer server;
    QVERIFY(server.isListening());
    server.setPage(QStringLiteral("/"), "<html>home</html>");
    server.setPage(QStringLiteral("/broken"), "oops", 500);
    server.setEndless(QStringLiteral("/endless"));
    server.setSilent(QStringLiteral("/silent"));
    server.setTrickle(QStringLiteral("/trickle"), LocalWebServer::Kind::TrickleAll);

    QString address = server.address() + path;
    if (path == u"closed")
        address = LocalWebServer::closedAddress();
    else if (path == u"file")
        address = QStringLiteral("file:///etc/hostname");
    // The deadline ends what never answers in full.
    QCOMPARE(InternetReachable(address, deadlineFor(path)), expected);

    // Only the answer's head is read: the client hangs up long before an
    // endless page or a trickle would end.
    if (path == u"/endless" || path == u"/trickle") {
        QTRY_VERIFY(server.leftEarly.contains(path));
        QVERIFY2(server.sent.value(path) < kReadAtMost, qPrintable(QString::number(server.sent.value(path))));
    }
}

void TestInternet::reachableSendsAgent()
{
    LocalWebServer server;
    server.setPage(QStringLiteral("/"), "home");

    QVERIFY(InternetReachable(server.address() + u'/'));
    QCOMPARE(server.userAgents, QList<QByteArray>{"mInet function by Ilo Marren"});
}

void TestInternet::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<Download>("expected");
    const qint64 archiveSize = 300 * 1024;
    QTest::newRow("archive") << "/DTZIP/Pelvaro.zip" << kMegabyte << Download::Fetched;
    QTest::newRow("archive of the largest size") << "/DTZIP/Pelvaro.zip" << archiveSize << Download::Fetched;
    QTest::newRow("archive a byte too large") << "/DTZIP/Pelvaro.zip" << archiveSize - 1 << Download::TooLarge;
    QTest::newRow("redirect followed") << "/endless-redirect" << kMegabyte << Download::Fetched;
    QTest::newRow("redirect to another scheme") << "/endless-redirect-ftp" << kMegabyte << Download::Failed;
    QTest::newRow("endless, announced too large") << "/endless-announced" << kMegabyte << Download::TooLarge;
    QTest::newRow("endless, not announced") << "/endless" << kMegabyte << Download::TooLarge;
    QTest::newRow("body trickles past the deadline") << "/trickle" << kMegabyte << Download::Failed;
    QTest::newRow("missing") << "/DTZIP/none.zip" << kMegabyte << Download::Failed;
    QTest::newRow("error page never ends") << "/endless-error" << kMegabyte << Download::Failed;
    QTest::newRow("answer not followed never ends") << "/endless-300" << kMegabyte << Download::Failed;
    QTest::newRow("no answer") << "/silent" << kMegabyte << Download::Failed;
    QTest::newRow("nothing listens") << "closed" << kMegabyte << Download::Failed;
}

void TestInternet::download()
{
    QFETCH(QString, path);
    QFETCH(qint64, maxBytes);
    QFETCH(Download, expected);
    LocalWebServer server;
    // Larger than one network read, with every byte value.
    QByteArray archive;
    for (int i = 0; i < 300 * 1024; ++i)
        archive.append(char((i * 7 + i / 256) & 0xFF));
    server.setPage(QStringLiteral("/DTZIP/Pelvaro.zip"), archive);
    server.setEndless(QStringLiteral("/endless-announced"), 10 * 1024 * kMegabyte);
    server.setEndless(QStringLiteral("/endless"));
    server.setEndless(QStringLiteral("/endless-error"), -1, 404);
    server.setEndless(QStringLiteral("/endless-300"), -1, 300);
    server.setRedirect(QStringLiteral("/endless-redirect"), server.address() + QStringLiteral("/DTZIP/Pelvaro.zip"));
    server.setRedirect(QStringLiteral("/endless-redirect-ftp"), QStringLiteral("ftp://127.0.0.1/Pelvaro.zip"));
    server.setTrickle(QStringLiteral("/trickle"));
    server.setSilent(QStringLiteral("/silent"));

    // An endless body that a broken size cap let through would fill the
    // disk it is written to: such rows write into a small file system.
    SmallFileSystem disk(8 * kMegabyte);
    QTemporaryDir dir;
    if (isEndless(path) && !disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString folder = disk.ready() ? disk.path() : dir.path();
    const QString target = folder + QStringLiteral("/Pelvaro.zip");
    QVERIFY(writeFile(target, "previous archive"));
    const QString address = path == u"closed" ? LocalWebServer::closedAddress() : server.address() + path;

    QCOMPARE(DownloadToFile(address, target, maxBytes, deadlineFor(path)), expected);
    // Replaced by a whole download, otherwise left as it was.
    QCOMPARE(readFile(target), expected == Download::Fetched ? archive : QByteArray("previous archive"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pelvaro.zip")});
    if (isEndless(path)) {
        // The endless body was given up early: the client hung up.
        QTRY_VERIFY(server.leftEarly.contains(path));
        QVERIFY2(server.sent.value(path) < maxBytes + kReadAtMost, qPrintable(QString::number(server.sent.value(path))));
    }
    if (path == u"/trickle")
        QTRY_VERIFY(server.leftEarly.contains(path));
}

void TestInternet::downloadToFullDisk()
{
    SmallFileSystem disk(512 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    LocalWebServer server;
    server.setPage(QStringLiteral("/DTZIP/Pelvaro.zip"), QByteArray(200 * 1024, 'a'));
    const QString target = disk.filePath(QStringLiteral("Pelvaro.zip"));
    QVERIFY(writeFile(target, "previous archive"));
    QVERIFY(disk.fill());

    QCOMPARE(DownloadToFile(server.address() + QStringLiteral("/DTZIP/Pelvaro.zip"), target, kMegabyte, 5000),
             Download::NotSaved);

    QCOMPARE(readFile(target), QByteArray("previous archive"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral(".filler"), QStringLiteral("Pelvaro.zip")}));
}

QTEST_MAIN(TestInternet)
#include "tst_internet.moc"
