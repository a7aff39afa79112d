// The updater: the signature check shared with the program, what an
// archive may bring, the settings it reads, and the program UpDate itself
// waiting for the program, unpacking and starting it again.

#include "IniFile.h"
#include "RegistryStore.h"
#include "TempProgramFolder.h"
#include "UpdateHandOver.h"
#include "UpdateTestSupport.h"
#include "Updater.h"

#include <QProcess>
#include <QtTest>

Q_DECLARE_METATYPE(ZipEntry)

namespace {

const QString ProbePath = QStringLiteral(UPDATE_PROBE);

// Puts the recording probe into the folder as an executable of that name.
bool placeProbe(const TempProgramFolder &folder, const QString &name)
{
    const QString target = folder.file(name);
    return QFile::copy(ProbePath, target)
        && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList lines(const QString &path)
{
    return QString::fromUtf8(readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void signature_data();
    void signature();
    void unpack_data();
    void unpack();
    void settingsStayInProgramFolder_data();
    void settingsStayInProgramFolder();
    void updaterWaitsUnpacksAndRestarts();
    void updaterRefusesBadSignatureAndRestarts();
};

void TestUpdater::signature_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("expected");
    QTest::newRow("signed archive") << "" << true;
    QTest::newRow("archive changed") << "archive" << false;
    QTest::newRow("other key") << "key" << false;
    QTest::newRow("signature cut short") << "short" << false;
    QTest::newRow("signature missing") << "missing" << false;
    QTest::newRow("key setting damaged") << "setting" << false;
}

void TestUpdater::signature()
{
    QFETCH(QString, change);
    QFETCH(bool, expected);
    TempProgramFolder folder;
    TestSigner signer;
    TestSigner other;
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "postal rows"}});
    const QString archivePath = folder.file(QStringLiteral("Pelvaro.zip"));
    const QString signaturePath = archivePath + QStringLiteral(".sig");
    const QString ini = folder.file(QStringLiteral("Pelvaro.ini"));

    QByteArray stored = archive;
    QByteArray signature = signer.sign(archive);
    QString keyText = signer.publicKeyText();
    if (change == u"archive")
        stored[stored.size() / 2] = char(stored[stored.size() / 2] ^ 1);
    else if (change == u"key")
        signature = other.sign(archive);
    else if (change == u"short")
        signature.chop(1);
    else if (change == u"setting")
        keyText = keyText.left(20);
    QVERIFY(writeFile(archivePath, stored));
    if (change != u"missing")
        QVERIFY(writeFile(signaturePath, signature));
    QVERIFY(IniFile(ini).write(QStringLiteral("Update"), QStringLiteral("PublicKey"), keyText));

    QCOMPARE(verifyArchiveFile(archivePath, signaturePath, updatePublicKey(ini)), expected);
}

void TestUpdater::unpack_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<QStringList>("written"); // empty: the archive is refused

    const QByteArray program = "new program";
    QTest::newRow("known files")
        << QList<ZipEntry>{{QStringLiteral("Pelvaro"), program}, {QStringLiteral("post.cds"), "new rows"}}
        << QStringList{QStringLiteral("Pelvaro"), QStringLiteral("post.cds")};
    QTest::newRow("parent folder") << QList<ZipEntry>{{QStringLiteral("../Pelvaro"), program}} << QStringList();
    QTest::newRow("absolute path") << QList<ZipEntry>{{QStringLiteral("/tmp/Pelvaro"), program}} << QStringList();
    QTest::newRow("database in its folder")
        << QList<ZipEntry>{{QStringLiteral("DbData/hAcunt.gdb"), "empty"}} << QStringList();
    QTest::newRow("settings file") << QList<ZipEntry>{{QStringLiteral("Pelvaro.ini"), "[Web]"}} << QStringList();
    QTest::newRow("link") << QList<ZipEntry>{{QStringLiteral("Pelvaro"), "/etc/passwd", true}} << QStringList();
    QTest::newRow("good files with one bad")
        << QList<ZipEntry>{{QStringLiteral("post.cds"), "new rows"}, {QStringLiteral("../escape"), "x"}}
        << QStringList();
}

void TestUpdater::unpack()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QStringList, written);
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("program")) + u'/';
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QStringLiteral("post.cds"), "old rows"));
    const QByteArray archive = makeZip(entries);
    QVERIFY(!archive.isEmpty());

    const UnpackResult result = unpackUpdate(archive, folder);

    QCOMPARE(result.ok, !written.isEmpty());
    QCOMPARE(result.written, written);
    if (written.isEmpty()) {
        QVERIFY(!result.error.isEmpty());
        // Nothing written anywhere, not even the good files of the archive.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("post.cds")});
        QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("program")});
        QCOMPARE(readFile(folder + QStringLiteral("post.cds")), QByteArray("old rows"));
        return;
    }
    for (const ZipEntry &e : entries)
        QCOMPARE(readFile(folder + e.name), e.data);
    QVERIFY(QFileInfo(folder + QStringLiteral("Pelvaro")).isExecutable());
    QVERIFY(!QFileInfo(folder + QStringLiteral("post.cds")).isExecutable());
}

void TestUpdater::settingsStayInProgramFolder_data()
{
    QTest::addColumn<QString>("exefile");  // "<folder>" stands for the program folder
    QTest::addColumn<QString>("zipName");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as the program writes them") << "<folder>Pelvaro" << "Pelvaro.zip" << true;
    QTest::newRow("program elsewhere") << "/usr/bin/env" << "Pelvaro.zip" << false;
    QTest::newRow("program by relative path") << "Pelvaro" << "Pelvaro.zip" << false;
    QTest::newRow("archive outside") << "<folder>Pelvaro" << "../Pelvaro.zip" << false;
}

void TestUpdater::settingsStayInProgramFolder()
{
    QFETCH(QString, exefile);
    QFETCH(QString, zipName);
    QFETCH(bool, accepted);
    TempProgramFolder folder;
    exefile.replace(QStringLiteral("<folder>"), folder.path());
    RegistryStore registry;
    QVERIFY(registry.openKey(handover::kRegistryKey, true));
    registry.writeString(QStringLiteral("exefile"), exefile);
    registry.writeString(QStringLiteral("fInifile"), QStringLiteral("Pelvaro.ini"));
    QVERIFY(IniFile(folder.file(QStringLiteral("Pelvaro.ini"))).write(QStringLiteral("ZipList"), QStringLiteral("ZipName"), zipName));

    const SettingsResult result = readUpdaterSettings();

    QCOMPARE(result.settings.has_value(), accepted);
    if (accepted) {
        QCOMPARE(result.settings->program, folder.file(QStringLiteral("Pelvaro")));
        QCOMPARE(result.settings->archive, folder.file(QStringLiteral("Pelvaro.zip")));
        QCOMPARE(result.settings->signature, folder.file(QStringLiteral("Pelvaro.zip.sig")));
    } else {
        QVERIFY(!result.error.isEmpty());
    }
}

namespace {

// A program folder as the program leaves it for the updater: the settings
// and the archive with its signature; the probe stands in for the program.
struct HandedOver {
    TempProgramFolder folder;
    TestSigner signer;
    QString log = folder.file(QStringLiteral("starts.log"));

    bool prepare(const QByteArray &archive, const QByteArray &signature)
    {
        qputenv("UPDATE_PROBE_LOG", QFile::encodeName(log));
        RegistryStore registry;
        if (!registry.openKey(handover::kRegistryKey, true))
            return false;
        registry.writeString(QStringLiteral("fInifile"), QStringLiteral("Pelvaro.ini"));
        registry.writeString(QStringLiteral("exefile"), folder.file(QStringLiteral("Pelvaro")));
        IniFile ini(folder.file(QStringLiteral("Pelvaro.ini")));
        return ini.write(QStringLiteral("ZipList"), QStringLiteral("ZipName"), QStringLiteral("Pelvaro.zip"))
            && ini.write(QStringLiteral("Update"), QStringLiteral("PublicKey"), signer.publicKeyText())
            && writeFile(folder.file(QStringLiteral("Pelvaro.zip")), archive)
            && writeFile(folder.file(QStringLiteral("Pelvaro.zip.sig")), signature)
            && writeFile(folder.file(QStringLiteral("post.cds")), "old rows")
            && placeProbe(folder, QStringLiteral("Pelvaro"));
    }
    ~HandedOver() { qunsetenv("UPDATE_PROBE_LOG"); }

    QString updater() const { return TempProgramFolder::buildProgramFolder() + QStringLiteral("UpDate"); }
};

} // namespace

void TestUpdater::updaterWaitsUnpacksAndRestarts()
{
    HandedOver h;
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "new rows"}, {QStringLiteral("Prentor.so"), "new label"}});
    QVERIFY(h.prepare(archive, h.signer.sign(archive)));

    // The program is still on its way out.
    QProcess program;
    program.start(h.folder.file(QStringLiteral("Pelvaro")), {QStringLiteral("--hold")});
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE(lines(h.log).size(), 1);

    QProcess updater;
    QByteArray said;
    connect(&updater, &QProcess::readyReadStandardError, this, [&] { said += updater.readAllStandardError(); });
    updater.start(h.updater());
    QVERIFY(updater.waitForStarted());
    QTRY_VERIFY(said.contains("waiting for"));
    QCOMPARE(readFile(h.folder.file(QStringLiteral("post.cds"))), QByteArray("old rows"));

    program.closeWriteChannel();
    QVERIFY(program.waitForFinished());
    QVERIFY(updater.waitForFinished());
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(readFile(h.folder.file(QStringLiteral("post.cds"))), QByteArray("new rows"));
    QCOMPARE(readFile(h.folder.file(QStringLiteral("Prentor.so"))), QByteArray("new label"));
    // Started again by its full path, without arguments.
    QTRY_COMPARE(lines(h.log).size(), 2);
    QCOMPARE(lines(h.log).last(), h.folder.file(QStringLiteral("Pelvaro")));
}

void TestUpdater::updaterRefusesBadSignatureAndRestarts()
{
    HandedOver h;
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "new rows"}});
    TestSigner stranger;
    QVERIFY(h.prepare(archive, stranger.sign(archive)));

    QProcess updater;
    updater.start(h.updater());
    QVERIFY(updater.waitForFinished());
    QCOMPARE(updater.exitCode(), 1);
    QVERIFY(updater.readAllStandardError().contains("signature"));
    QCOMPARE(readFile(h.folder.file(QStringLiteral("post.cds"))), QByteArray("old rows"));
    QTRY_COMPARE(lines(h.log), QStringList{h.folder.file(QStringLiteral("Pelvaro"))});
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
