// The connection test and the download against a web server of the test's
// own on the loopback interface.

#include "Internet.h"
#include "UpdateTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestInternet : public QObject
{
    Q_OBJECT

private slots:
    void reachable_data();
    void reachable();
    void reachableSendsAgentAndWaitsNoLongerThanTimeout();
    void download_data();
    void download();
};

void TestInternet::reachable_data()
{
    QTest::addColumn<QString>("path"); // "closed": an address where nothing listens
    QTest::addColumn<bool>("expected");
    QTest::newRow("page answers") << "/" << true;
    QTest::newRow("page missing") << "/missing.htm" << true;
    QTest::newRow("server error") << "/broken" << true;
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

    QString address = server.address() + path;
    if (path == u"closed")
        address = LocalWebServer::closedAddress();
    else if (path == u"file")
        address = QStringLiteral("file:///etc/hostname");
    QCOMPARE(InternetReachable(address), expected);
}

void TestInternet::reachableSendsAgentAndWaitsNoLongerThanTimeout()
{
    LocalWebServer server;
    server.setPage(QStringLiteral("/"), "home");
    server.setSilent(QStringLiteral("/silent"));

    QVERIFY(InternetReachable(server.address() + u'/'));
    QCOMPARE(server.userAgents, QList<QByteArray>{"mInet function by Ilo Marren"});

    // A server that takes the request and never answers.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!InternetReachable(server.address() + QStringLiteral("/silent"), 300));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestInternet::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    QTest::newRow("archive") << "/DTZIP/Pelvaro.zip" << true;
    QTest::newRow("missing") << "/DTZIP/none.zip" << false;
    QTest::newRow("no answer") << "/silent" << false;
    QTest::newRow("nothing listens") << "closed" << false;
}

void TestInternet::download()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    LocalWebServer server;
    // Larger than one network read, with every byte value.
    QByteArray archive;
    for (int i = 0; i < 300 * 1024; ++i)
        archive.append(char((i * 7 + i / 256) & 0xFF));
    server.setPage(QStringLiteral("/DTZIP/Pelvaro.zip"), archive);
    server.setSilent(QStringLiteral("/silent"));

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Pelvaro.zip"));
    QVERIFY(writeFile(target, "previous archive"));
    const QString address = path == u"closed" ? LocalWebServer::closedAddress() : server.address() + path;

    QCOMPARE(DownloadToFile(address, target, 300), expected);
    // Replaced by a whole download, otherwise left as it was.
    QCOMPARE(readFile(target), expected ? archive : QByteArray("previous archive"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pelvaro.zip")});
}

QTEST_MAIN(TestInternet)
#include "tst_internet.moc"
