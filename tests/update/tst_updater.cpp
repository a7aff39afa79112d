// The updater: the release check shared with the program, what an archive
// may bring, the settings it reads, the signing scripts, and the program
// UpDate itself: waiting for the program, putting the files in all
// together or not at all, leaving its result, and starting the program
// again, which then opens its database.

#include "IniFile.h"
#include "RegistryStore.h"
#include "SmallFileSystem.h"
#include "TempProgramFolder.h"
#include "UpdateHandOver.h"
#include "UpdateTestSupport.h"
#include "UpdateSwap.h"
#include "Updater.h"

#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <memory>

// Tests the updater at two levels: through its library calls, and by running the built UpDate
// program on a program folder laid out as the program leaves it. HandedOver builds that folder. It
// writes the registry key, the ini with the archive name and the public key, the signed archive
// and the old post.cds, and copies in a probe as the program. The probe writes one line to a log
// outside the folder at each start, so the tests count restarts by lines. Each end-to-end test
// prepares the folder, snapshots the program's files, runs the updater, then compares the
// snapshot, the result file and the log; ReadOnlyFile and SmallFileSystem make a swap fail for
// want of write access or of room.
Q_DECLARE_METATYPE(ZipEntry)
Q_DECLARE_METATYPE(ArchiveVerdict)

namespace {

// Paths of the probes built for these tests, given at compile time; ProbePath takes the program's
// place, DbProbePath that of a program that opens its database.
const QString ProbePath = QStringLiteral(UPDATE_PROBE);
const QString DbProbePath = QStringLiteral(UPDATE_DBPROBE);
// The version the tests treat as installed. Releases signed as kNewerVersion are newer than it;
// the result texts show that version as 8.2.
const QString kInstalled = QStringLiteral("8.1");

// The shared ending of every message for a swap that failed; tests compare result files against a
// leading sentence plus this text.
const QString kFailedText = QStringLiteral("업그레이드 파일을 적용하지 못해 프로그램을 이전 그대로 두었습니다.");
// The whole message left when a release's signature does not verify, whether the archive was
// changed or signed by another key.
const QString kSignatureText = QStringLiteral("받은 업그레이드 파일의 서명을 확인할 수 없어 패치하지 않습니다.");

// Each start of the probe writes one line, so the size of this list is the number of starts so
// far.
QStringList lines(const QString &path)
{
    return QString::fromUtf8(readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

// The files process pid has open.
QStringList openFiles(qint64 pid)
{
    // Linux only: each entry under /proc/<pid>/fd is a link to what one descriptor has open.
    // QDir::System is needed so links whose targets are not plain files, such as pipes and
    // sockets, are listed too.
    QStringList files;
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        files << QFileInfo(fds + fd).symLinkTarget();
    return files;
}

// A program folder as the program leaves it for the updater: the settings
// and the archive with its signature; a probe stands in for the program.
// The folder is a temporary one of its own, or the one given (then
// PELVARO_HOME points at it while this lives).
class HandedOver
{
public:
    // Without a folder a TempProgramFolder of its own is made. A given folder gets a trailing
    // slash so file() can simply append names, and PELVARO_HOME is pointed at it, keeping the old
    // value to put back. Either way UPDATE_PROBE_LOG names a log in m_logs, a separate temporary
    // folder, so no snapshot of the program folder ever sees the log.
    explicit HandedOver(const QString &folder = {})
    {
        if (folder.isEmpty()) {
            m_own = std::make_unique<TempProgramFolder>();
            m_folder = m_own->path();
        } else {
            m_folder = folder.endsWith(u'/') ? folder : folder + u'/';
            m_previousHome = qgetenv("PELVARO_HOME");
            qputenv("PELVARO_HOME", QFile::encodeName(m_folder));
        }
        qputenv("UPDATE_PROBE_LOG", QFile::encodeName(log()));
    }
    // PELVARO_HOME is only touched back when the constructor set it, that is, for a given folder.
    ~HandedOver()
    {
        qunsetenv("UPDATE_PROBE_LOG");
        if (!m_own)
            qputenv("PELVARO_HOME", m_previousHome);
    }

    QString file(const QString &name) const { return m_folder + name; }
    // Only a folder of its own can take the delivered database; with a given folder this is false.
    bool copyDeliveredDatabase() const { return m_own && m_own->copyDeliveredDatabase(); }
    QString log() const { return m_logs.filePath(QStringLiteral("starts.log")); }
    // The text the updater leaves for the restarted program, read from the handover result file.
    QString result() const { return QString::fromUtf8(readFile(file(handover::kResultFileName))); }

    // The settings, the old post.cds, the program (probe) and the release.
    bool prepare(const QByteArray &archive, const QByteArray &signatureFile, const QString &program = ProbePath)
    {
        RegistryStore registry;
        if (!registry.openKey(handover::kRegistryKey, true))
            return false;
        registry.writeString(QStringLiteral("fInifile"), QStringLiteral("Pelvaro.ini"));
        registry.writeString(QStringLiteral("exefile"), file(QStringLiteral("Pelvaro")));
        registry.closeKey();
        IniFile ini(file(QStringLiteral("Pelvaro.ini")));
        return ini.write(QStringLiteral("ZipList"), QStringLiteral("ZipName"), QStringLiteral("Pelvaro.zip"))
            && ini.write(QStringLiteral("Update"), QStringLiteral("PublicKey"), signer.publicKeyText())
            && writeFile(file(QStringLiteral("Pelvaro.zip")), archive)
            && writeFile(file(QStringLiteral("Pelvaro.zip.sig")), signatureFile)
            && writeFile(file(QStringLiteral("post.cds")), "old rows")
            && QFile::copy(program, file(QStringLiteral("Pelvaro")))
            && QFile::setPermissions(file(QStringLiteral("Pelvaro")),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Signs with this object's signer, whose key prepare writes to the ini, so the release
    // verifies unless a test changes something afterwards.
    bool prepareRelease(const QByteArray &archive, const QString &version = kNewerVersion)
    {
        return prepare(archive, signer.signRelease(archive, version));
    }

    // The program's files: all but the release and the updater's result.
    QMap<QString, QByteArray> programFiles() const
    {
        return folderSnapshot(m_folder, {QStringLiteral("Pelvaro.zip"), QStringLiteral("Pelvaro.zip.sig"),
                                         handover::kResultFileName, QStringLiteral(".filler")});
    }

    // Runs the real updater to its end; its exit code.
    int runUpdater(QByteArray *said = nullptr)
    {
        QProcess updater;
        updater.start(TempProgramFolder::buildProgramFolder() + QStringLiteral("UpDate"));
        if (!updater.waitForFinished(120000))
            return -1;
        if (said)
            *said = updater.readAllStandardError();
        return updater.exitCode();
    }

    // One fresh key pair for each HandedOver; tests that want a release from a stranger sign with
    // another TestSigner.
    TestSigner signer;

private:
    std::unique_ptr<TempProgramFolder> m_own;
    QString m_folder;
    QByteArray m_previousHome;
    QTemporaryDir m_logs;
};

// A file made read-only where it lies: a read-only bind mount of itself.
class ReadOnlyFile
{
public:
    // A plain permission change does not stop root, so the file is bound onto itself and that bind
    // is remounted read-only. This needs the right to mount. ready() is true only when both steps
    // worked.
    explicit ReadOnlyFile(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_mounted = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted)
            m_readOnly = ::mount(nullptr, m_path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Only a bind that was made is undone; MNT_DETACH lets it go even while something still uses
    // the file.
    ~ReadOnlyFile()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool ready() const { return m_readOnly; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    bool m_readOnly = false;
};

} // namespace

// The first six slots test the updater's functions one by one; the rest run the built UpDate, or a
// helper that crashes mid-swap, on a prepared program folder.
class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void unpack_data();
    void unpack();
    void settingsStayInProgramFolder_data();
    void settingsStayInProgramFolder();
    void signingScriptsMakeAReleaseTheUpdaterAccepts();
    void readmeProcedureMakesAReleaseTheUpdaterAccepts();

    void updaterWaitsAppliesAndRestarts();
    void programThatDoesNotEndLeavesNoRelease();
    void updaterRefuses_data();
    void updaterRefuses();
    void failedSwapPutsEveryOldFileBack_data();
    void failedSwapPutsEveryOldFileBack();
    void fullDiskLeavesProgramFolderUnchanged();
    void swapCutShortIsSettledBeforeTheProgramRuns_data();
    void swapCutShortIsSettledBeforeTheProgramRuns();
    void roundTripRestartsProgramThatOpensItsDatabase();
};

void TestUpdater::check_data()
{
    QTest::addColumn<QString>("version"); // signed for the release
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<ArchiveVerdict>("expected");
    QTest::newRow("newer release") << "8.2" << "8.1" << "" << ArchiveVerdict::Accepted;
    QTest::newRow("later release counted by number") << "8.10" << "8.1" << "" << ArchiveVerdict::Accepted;
    QTest::newRow("two digits after one") << "8.10" << "8.9" << "" << ArchiveVerdict::Accepted;
    QTest::newRow("one digit before two") << "8.9" << "8.10" << "" << ArchiveVerdict::NotNewer;
    QTest::newRow("same release") << "8.1" << "8.1" << "" << ArchiveVerdict::NotNewer;
    QTest::newRow("same release written longer") << "8.1.0" << "8.1" << "" << ArchiveVerdict::NotNewer;
    QTest::newRow("same release written shorter") << "8.1" << "8.1.0" << "" << ArchiveVerdict::NotNewer;
    QTest::newRow("older release") << "8.0.9" << "8.1" << "" << ArchiveVerdict::NotNewer;
    // The signature covers both the archive and its version line: changing either one, using
    // another key, or a signature file that is absent or too long all give BadSignature.
    QTest::newRow("archive changed") << "8.2" << "8.1" << "archive" << ArchiveVerdict::BadSignature;
    QTest::newRow("older release claiming a newer version") << "8.0" << "8.1" << "version" << ArchiveVerdict::BadSignature;
    QTest::newRow("signed with another key") << "8.2" << "8.1" << "key" << ArchiveVerdict::BadSignature;
    QTest::newRow("signature file missing") << "8.2" << "8.1" << "missing" << ArchiveVerdict::BadSignature;
    QTest::newRow("signature file too long") << "8.2" << "8.1" << "long" << ArchiveVerdict::BadSignature;
    // The release is signed with the key the program ships with: a key
    // setting that is no key must not fall back to it.
    QTest::newRow("no key setting: the shipped key") << "8.2" << "8.1" << "no setting" << ArchiveVerdict::Accepted;
    // In the key-setting rows the shipped key is the signer's, so a fallback to it would verify;
    // BadSignature here proves a damaged or empty setting is used as it stands.
    QTest::newRow("key setting damaged") << "8.2" << "8.1" << "setting" << ArchiveVerdict::BadSignature;
    QTest::newRow("key setting empty") << "8.2" << "8.1" << "empty setting" << ArchiveVerdict::BadSignature;
    // maxBytes is set one byte below the archive's size, so the size limit is exceeded by exactly
    // one byte.
    QTest::newRow("larger than the limit") << "8.2" << "8.1" << "limit" << ArchiveVerdict::TooLarge;
}

void TestUpdater::check()
{
    QFETCH(QString, version);
    QFETCH(QString, installed);
    QFETCH(QString, change);
    QFETCH(ArchiveVerdict, expected);
    TempProgramFolder folder;
    TestSigner signer;
    TestSigner other;
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "postal rows"}});
    const QString archivePath = folder.file(QStringLiteral("Pelvaro.zip"));
    const QString signaturePath = archivePath + QStringLiteral(".sig");
    const QString ini = folder.file(QStringLiteral("Pelvaro.ini"));

    QByteArray stored = archive;
    QByteArray signatureFile = signer.signRelease(archive, version);
    QString keyText = signer.publicKeyText();
    // What counts as the key shipped with the program: one that verifies
    // nothing, or, for the rows on the key setting, the signer's.
    QString shippedKey = other.publicKeyText();
    qint64 maxBytes = archive.size();
    // Flips the lowest bit of the middle byte; the size stays the same, so only the signature can
    // catch it.
    if (change == u"archive")
        stored[stored.size() / 2] = char(stored[stored.size() / 2] ^ 1);
    else if (change == u"version")
        signatureFile.replace("version " + version.toLatin1(), "version 9.0");
    else if (change == u"key")
        signatureFile = other.signRelease(archive, version);
    else if (change == u"long")
        signatureFile += QByteArray(300, ' ');
    else if (change == u"limit")
        maxBytes = archive.size() - 1;
    // "setting" keeps only the first 20 characters of the key text, "empty setting" writes an
    // empty key, and "no setting" leaves PublicKey out of the ini (the write below is skipped).
    if (change.endsWith(u"setting")) {
        shippedKey = keyText;
        keyText = change == u"setting" ? keyText.left(20) : QString();
    }
    QVERIFY(writeFile(archivePath, stored));
    if (change != u"missing")
        QVERIFY(writeFile(signaturePath, signatureFile));
    if (change != u"no setting")
        QVERIFY(IniFile(ini).write(QStringLiteral("Update"), QStringLiteral("PublicKey"), keyText));

    // updatePublicKey takes the ini's key when the setting exists and shippedKey when it does not.
    const ArchiveCheck result =
        checkUpdateArchive(archivePath, signaturePath, updatePublicKey(ini, shippedKey), maxBytes, installed);

    QCOMPARE(result.verdict, expected);
    // Only a NotNewer verdict carries a text that names both versions, filled in from the row.
    if (expected == ArchiveVerdict::NotNewer) {
        QCOMPARE(refusalText(result, maxBytes),
                 QStringLiteral("받은 업그레이드 파일(버전 %1)이 지금 프로그램(버전 %2)보다 새롭지 않아 패치하지 않습니다.")
                     .arg(version, installed));
    }
    // Before the archive is fetched, the signature file tells whether the
    // release is worth fetching: only when its version is newer.
    if (change.isEmpty())
        QCOMPARE(checkReleaseVersion(signaturePath, installed).verdict,
                 expected == ArchiveVerdict::NotNewer ? ArchiveVerdict::NotNewer : ArchiveVerdict::Accepted);
}

// An empty written list means the archive must be refused whole. The third field of a ZipEntry,
// true in the link row, makes the entry a symbolic link.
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

// The program folder is a subfolder of parent, so an entry written through ../ or to an absolute
// path would land beside it and show in the listing of parent below. The limit is 1 MiB.
void TestUpdater::unpack()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QStringList, written);
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("program")) + u'/';
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QStringLiteral("post.cds"), "old rows"));
    const QString archivePath = parent.filePath(QStringLiteral("Pelvaro.zip"));
    QVERIFY(writeFile(archivePath, makeZip(entries)));
    QFile archive(archivePath);
    QVERIFY(archive.open(QIODevice::ReadOnly));

    const UnpackResult result = installArchive(archive, folder, 1024 * 1024);

    QCOMPARE(result.written, written);
    // A refusal writes nothing at all: the folder still holds only the old post.cds, and parent
    // holds only the archive and the folder.
    if (written.isEmpty()) {
        QCOMPARE(result.status, UnpackResult::Status::BadContent);
        QVERIFY(!result.error.isEmpty());
        // Nothing written anywhere, not even the good files of the archive.
        QCOMPARE(folderSnapshot(folder).keys(), QStringList{QStringLiteral("post.cds")});
        QCOMPARE(readFile(folder + QStringLiteral("post.cds")), QByteArray("old rows"));
        QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList({QStringLiteral("Pelvaro.zip"), QStringLiteral("program")}));
        return;
    }
    // An install writes each entry's data. Pelvaro is made executable, while post.cds is not.
    QCOMPARE(result.status, UnpackResult::Status::Installed);
    for (const ZipEntry &e : entries)
        QCOMPARE(readFile(folder + e.name), e.data);
    QCOMPARE(folderSnapshot(folder).keys(), written); // nothing staged is left behind
    QVERIFY(QFileInfo(folder + QStringLiteral("Pelvaro")).isExecutable());
    QVERIFY(!QFileInfo(folder + QStringLiteral("post.cds")).isExecutable());
}

// The settings are taken only when the program is given by an absolute path inside the program
// folder and the archive name stays inside it.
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

// The registry and the ini are written as the program leaves them. readUpdaterSettings then gives
// the archive path in the folder and the signature path as the archive path plus .sig.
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

// make-update-key.sh writes the private key and prints PublicKey=<base64>; mid(10) skips the ten
// characters of "PublicKey=". The key file must not be readable by group or others. Signing with
// 8.x, which is no version, exits 2 and writes no signature file. Signing with 8.2 makes a release
// that checkUpdateArchive accepts as 8.2.
void TestUpdater::signingScriptsMakeAReleaseTheUpdaterAccepts()
{
    const QString scripts = qEnvironmentVariable("PELVARO_SOURCE_DIR") + QStringLiteral("/scripts/");
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("the signing scripts need openssl");
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("release.pem"));
    const QString archive = dir.filePath(QStringLiteral("Pelvaro.zip"));
    QVERIFY(writeFile(archive, makeZip({{QStringLiteral("post.cds"), "new rows"}})));

    QProcess makeKey;
    makeKey.start(QStringLiteral("bash"), {scripts + QStringLiteral("make-update-key.sh"), secret});
    QVERIFY(makeKey.waitForFinished());
    QCOMPARE(makeKey.exitCode(), 0);
    const QByteArray keyLine = makeKey.readAllStandardOutput().trimmed();
    QVERIFY2(keyLine.startsWith("PublicKey="), keyLine.constData());
    QCOMPARE(QFileInfo(secret).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    const QByteArray publicKey = QByteArray::fromBase64(keyLine.mid(10));

    const auto sign = [&](const QString &version) {
        QProcess signing;
        signing.start(QStringLiteral("bash"), {scripts + QStringLiteral("sign-update.sh"), archive, version, secret});
        return signing.waitForFinished() ? signing.exitCode() : -1;
    };
    QCOMPARE(sign(QStringLiteral("8.x")), 2); // no version: nothing signed
    QVERIFY(!QFile::exists(archive + QStringLiteral(".sig")));
    QCOMPARE(sign(QStringLiteral("8.2")), 0);

    const ArchiveCheck result =
        checkUpdateArchive(archive, archive + QStringLiteral(".sig"), publicKey, 1024 * 1024, kInstalled);
    QCOMPARE(result.verdict, ArchiveVerdict::Accepted);
    QCOMPARE(result.version, QStringLiteral("8.2"));
}

// Runs the README's update commands as a user would and checks the release they make.
void TestUpdater::readmeProcedureMakesAReleaseTheUpdaterAccepts()
{
    const QString source = qEnvironmentVariable("PELVARO_SOURCE_DIR") + u'/';
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
        QSKIP("the procedure needs openssl and zip");
    // The commands of the README's update section, as they stand there
    // (its indented lines).
    const QString readme = QString::fromUtf8(readFile(source + QStringLiteral("README.md")));
    // The section runs from its heading to the next second-level heading. If there is none,
    // indexOf gives -1, the length passed to mid turns negative, and mid takes the rest of the
    // text.
    const qsizetype section = readme.indexOf(QStringLiteral("\n### Update\n"));
    QVERIFY(section >= 0);
    const QString text = readme.mid(section, readme.indexOf(QStringLiteral("\n## "), section + 1) - section);
    QStringList commands;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("    ")))
            commands << line.mid(4);
    }
    QVERIFY2(commands.join(u'\n').contains(QStringLiteral("sign-update.sh")), qPrintable(commands.join(u'\n')));

    // A clean checkout with a built program folder, and a home of its own
    // without ~/keys, where an earlier release left an archive of the same
    // name with a file no release may hold.
    QTemporaryDir checkout;
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(checkout.filePath(QStringLiteral("build/bin"))));
    QVERIFY(QFile::link(source + QStringLiteral("scripts"), checkout.filePath(QStringLiteral("scripts"))));
    for (const QString &name : knownUpdateFiles())
        QVERIFY(writeFile(checkout.filePath(QStringLiteral("build/bin/") + name), "built " + name.toUtf8()));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("release"))));
    // An archive left from an earlier release holds stray.txt. The final comparison shows the
    // procedure makes a new archive rather than adding to this one.
    QVERIFY(writeFile(home.filePath(QStringLiteral("release/Pelvaro.zip")),
                      makeZip({{QStringLiteral("stray.txt"), "from an earlier release"}})));

    QProcess procedure;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    procedure.setProcessEnvironment(environment);
    procedure.setWorkingDirectory(checkout.path());
    // With -e, -u and pipefail, any failing command, unset variable or failing stage of a pipe
    // ends the run with a nonzero code, which the check below reports with its error output.
    procedure.start(QStringLiteral("bash"), {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"),
                                             commands.join(u'\n')});
    QVERIFY(procedure.waitForFinished(60000));
    const QByteArray said = procedure.readAllStandardError();
    QVERIFY2(procedure.exitCode() == 0, said.constData());
    // If the procedure prints more than one key line, the last one is kept.
    QByteArray keyLine;
    for (const QByteArray &line : procedure.readAllStandardOutput().split('\n')) {
        if (line.startsWith("PublicKey="))
            keyLine = line;
    }
    QVERIFY(!keyLine.isEmpty());

    // The updater takes the release whole, and nothing but the program's
    // files.
    const QString archivePath = home.filePath(QStringLiteral("release/Pelvaro.zip"));
    const ArchiveCheck check = checkUpdateArchive(archivePath, archivePath + QStringLiteral(".sig"),
                                                  QByteArray::fromBase64(keyLine.mid(10)), 100 * 1024 * 1024, kInstalled);
    QCOMPARE(check.verdict, ArchiveVerdict::Accepted);
    QCOMPARE(check.version, QStringLiteral("8.2"));
    // Unpacked into an empty folder, the written names must be exactly the known update files,
    // both lists sorted, so stray.txt would show as extra.
    QTemporaryDir installed;
    QFile archive(archivePath);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    const UnpackResult unpacked = installArchive(archive, installed.path() + u'/', 100 * 1024 * 1024, check.version);
    QVERIFY2(unpacked.status == UnpackResult::Status::Installed, qPrintable(unpacked.error));
    QStringList written = unpacked.written;
    QStringList known = knownUpdateFiles();
    written.sort();
    known.sort();
    QCOMPARE(written, known);
}

// The probe started here with --hold plays the program on its way out; the first log line shows it
// is running.
void TestUpdater::updaterWaitsAppliesAndRestarts()
{
    HandedOver h;
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "new rows"}, {QStringLiteral("Prentor.so"), "new label"}});
    QVERIFY(h.prepareRelease(archive));

    // The program that handed over is still on its way out; it runs from
    // a file outside the program folder.
    QProcess program;
    program.start(ProbePath, {QStringLiteral("--hold")});
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE(lines(h.log()).size(), 1);

    // Started by something that leaves a file open to it (as the database
    // engine keeps its file: without close-on-exec).
    QTemporaryDir dir;
    const QString watched = dir.filePath(QStringLiteral("watched.gdb"));
    // Opened without O_CLOEXEC before the updater starts, so the updater inherits the descriptor.
    // The test's own copy is closed right after the start, and the guard is dismissed so it is not
    // closed twice.
    const int watchedFd = ::open(QFile::encodeName(watched).constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(watchedFd > STDERR_FILENO);
    auto closeWatched = qScopeGuard([&] { ::close(watchedFd); });
    QProcess updater;
    QByteArray said;
    connect(&updater, &QProcess::readyReadStandardError, this, [&] { said += updater.readAllStandardError(); });
    updater.start(TempProgramFolder::buildProgramFolder() + QStringLiteral("UpDate"),
                  {QStringLiteral("--wait-for"), QString::number(program.processId())});
    QVERIFY(updater.waitForStarted());
    closeWatched.dismiss();
    ::close(watchedFd);
    // While the updater waits for the pid, post.cds is still old and the inherited file is no
    // longer open in the updater.
    QTRY_VERIFY(said.contains("waiting for"));
    QCOMPARE(readFile(h.file(QStringLiteral("post.cds"))), QByteArray("old rows"));
    // What it inherited it closed before anything else.
    QCOMPARE(openFiles(updater.processId()).filter(watched), QStringList());

    // Closing the probe's input is what ends its hold here; only then may the updater go on.
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished());
    QVERIFY(updater.waitForFinished());
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(readFile(h.file(QStringLiteral("post.cds"))), QByteArray("new rows"));
    QCOMPARE(readFile(h.file(QStringLiteral("Prentor.so"))), QByteArray("new label"));
    QCOMPARE(h.result(), QStringLiteral("업그레이드를 마쳤습니다. 버전: 8.2"));
    // Used up: neither the archive nor its signature is left.
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip"))));
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip.sig"))));
    // Started again by its full path, without arguments.
    QTRY_COMPARE(lines(h.log()).size(), 2);
    QCOMPARE(lines(h.log()).last(), h.file(QStringLiteral("Pelvaro")));

    // A second run finds nothing to apply and changes nothing.
    const QMap<QString, QByteArray> before = folderSnapshot(h.file({}));
    QCOMPARE(h.runUpdater(), 0);
    QCOMPARE(folderSnapshot(h.file({})), before);
    QTRY_COMPARE(lines(h.log()).size(), 3);
}

// runUpdate is called directly, with a probe that keeps running until the guard closes its input
// at the end of the test.
void TestUpdater::programThatDoesNotEndLeavesNoRelease()
{
    HandedOver h;
    QVERIFY(h.prepareRelease(makeZip({{QStringLiteral("post.cds"), "new rows"}})));
    const QMap<QString, QByteArray> before = h.programFiles();
    QProcess program;
    program.start(ProbePath, {QStringLiteral("--hold")});
    QVERIFY(program.waitForStarted());
    const auto endProgram = qScopeGuard([&] {
        program.closeWriteChannel();
        program.waitForFinished();
    });
    const SettingsResult read = readUpdaterSettings();
    QVERIFY(read.settings);

    // WaitFor names the probe's pid and a waiting limit. With the probe still running, the outcome
    // is NotEnded.
    const UpdateResult result =
        runUpdate(*read.settings, h.file({}), kInstalled, WaitFor{program.processId(), 300});

    QCOMPARE(result.outcome, UpdateResult::Outcome::NotEnded);
    QCOMPARE(result.message, QStringLiteral("프로그램이 끝나지 않아 업그레이드하지 않았습니다. 받은 업그레이드 파일은 "
                                            "지웠습니다. 프로그램을 끝낸 뒤 다시 업그레이드해 주세요."));
    // Nothing of the program is changed, yet both the archive and its signature are deleted, as
    // the message tells the user.
    QCOMPARE(h.programFiles(), before);
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip"))));
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip.sig"))));
}

// Every row is refused with exit code 1. The result file carries the row's message, and the
// program is started again once.
void TestUpdater::updaterRefuses_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("message");
    QTest::newRow("tampered archive") << "tampered" << kSignatureText;
    QTest::newRow("signed by a stranger") << "stranger" << kSignatureText;
    QTest::newRow("older release") << "older"
                                   << QStringLiteral("받은 업그레이드 파일(버전 8.0)이 지금 프로그램(버전 8.1)보다 "
                                                     "새롭지 않아 패치하지 않습니다.");
    QTest::newRow("too large") << "large" << QStringLiteral("업그레이드 파일이 허용된 크기(1MB)보다 커서 패치하지 않습니다.");
    QTest::newRow("signed but no zip") << "nozip" << QStringLiteral("업그레이드 파일의 내용이 올바르지 않아 패치하지 않습니다.");
    // Small archives that inflate to far more than the disk they are
    // unpacked on (they run on a small file system of their own).
    QTest::newRow("inflates past the limit")
        << "inflates" << QStringLiteral("업그레이드 파일을 풀면 허용된 크기(4MB)보다 커서 패치하지 않습니다.");
    QTest::newRow("inflates past what it declares")
        << "declares less" << QStringLiteral("업그레이드 파일의 내용이 올바르지 않아 패치하지 않습니다.");
}

// The ini's MaxArchiveMB is set to 1. Random data does not compress, so 1100 KiB, that is
// 1,126,400 bytes, stays above the 1,048,576 of one MiB.
void TestUpdater::updaterRefuses()
{
    QFETCH(QString, release);
    QFETCH(QString, message);
    const bool inflating = release == u"inflates" || release == u"declares less";
    // The inflating rows need a 16 MiB file system of their own, and skip when it cannot be made.
    SmallFileSystem disk(16 * 1024 * 1024);
    if (inflating && !disk.ready())
        QSKIP(qPrintable(disk.why()));
    HandedOver h(inflating ? disk.path() : QString());
    QByteArray archive = makeZip({{QStringLiteral("post.cds"), release == u"large" ? randomBytes(1100 * 1024) : "new rows"}});
    // 64 MiB of zeros compresses to a small archive that would fill the 16 MiB disk four times
    // over. withDeclaredSize then states 4000 bytes for the same data, which inflates well past
    // that.
    if (inflating)
        archive = makeZip({{QStringLiteral("post.cds"), QByteArray(64 * 1024 * 1024, '\0')}});
    if (release == u"declares less")
        archive = withDeclaredSize(archive, 4000);
    if (release == u"nozip")
        archive = "no zip at all";
    // Signing happens before the tampering below, so the tampered archive no longer matches its
    // signature.
    QByteArray signatureFile = h.signer.signRelease(archive, release == u"older" ? QStringLiteral("8.0") : kNewerVersion);
    if (release == u"stranger")
        signatureFile = TestSigner().signRelease(archive, kNewerVersion);
    if (release == u"tampered")
        archive[archive.size() / 2] = char(archive[archive.size() / 2] ^ 1);
    QVERIFY(h.prepare(archive, signatureFile));
    QVERIFY(IniFile(h.file(QStringLiteral("Pelvaro.ini"))).write(QStringLiteral("Update"), QStringLiteral("MaxArchiveMB"), QStringLiteral("1")));
    const QMap<QString, QByteArray> before = h.programFiles();

    QCOMPARE(h.runUpdater(), 1);

    QCOMPARE(h.programFiles(), before);
    QCOMPARE(h.result(), message);
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip"))));
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip.sig"))));
    QTRY_COMPARE(lines(h.log()), QStringList{h.file(QStringLiteral("Pelvaro"))});
}

// Two ways to make the last file of the swap fail: a read-only existing file, or a folder standing
// at its name.
void TestUpdater::failedSwapPutsEveryOldFileBack_data()
{
    QTest::addColumn<bool>("readOnly"); // else a folder stands where a file should go
    QTest::newRow("read-only target") << true;
    QTest::newRow("folder in the way") << false;
}

// After the failure every file is as before: old post.cds and Postrove.so return, Glyphbin.so is
// removed again, and Prentor.so is unchanged.
void TestUpdater::failedSwapPutsEveryOldFileBack()
{
    QFETCH(bool, readOnly);
    HandedOver h;
    // Prentor.so comes last: the files before it are swapped in already
    // when it fails.
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "new rows"},
                                        {QStringLiteral("Postrove.so"), "new search"},
                                        {QStringLiteral("Glyphbin.so"), "a file that was not there"},
                                        {QStringLiteral("Prentor.so"), "new label"}});
    QVERIFY(h.prepareRelease(archive));
    QVERIFY(writeFile(h.file(QStringLiteral("Postrove.so")), "old search"));
    std::unique_ptr<ReadOnlyFile> locked;
    if (readOnly) {
        QVERIFY(writeFile(h.file(QStringLiteral("Prentor.so")), "old label"));
        locked = std::make_unique<ReadOnlyFile>(h.file(QStringLiteral("Prentor.so")));
        if (!locked->ready())
            QSKIP("making a file read-only for root needs the right to mount");
    } else {
        QVERIFY(QDir().mkpath(h.file(QStringLiteral("Prentor.so/inside"))));
    }
    const QMap<QString, QByteArray> before = h.programFiles();

    QByteArray said;
    QCOMPARE(h.runUpdater(&said), 1);

    // The error output and the result file both name Prentor.so. The result starts with a sentence
    // naming the file and ends with the shared failure text.
    QVERIFY2(said.contains("Prentor.so"), said.constData());
    QCOMPARE(h.programFiles(), before); // no new file, no leftover beside them
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Glyphbin.so"))));
    QCOMPARE(QFileInfo(h.file(QStringLiteral("Prentor.so"))).isDir(), !readOnly);
    // The restarted program names the file, without its folder.
    QCOMPARE(h.result(), QStringLiteral("Prentor.so 파일을 바꿀 수 없습니다. ") + kFailedText);
    QTRY_COMPARE(lines(h.log()), QStringList{h.file(QStringLiteral("Pelvaro"))});
}

// On a 2 MiB file system, the new post.cds of 197 KiB replaces an old one of 196 KiB, and fill()
// then takes the free room.
void TestUpdater::fullDiskLeavesProgramFolderUnchanged()
{
    SmallFileSystem disk(2 * 1024 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    HandedOver h(disk.path());
    const QByteArray oldRows = randomBytes(196 * 1024);
    const QByteArray archive = makeZip({{QStringLiteral("Postrove.so"), "new search"},
                                        {QStringLiteral("post.cds"), randomBytes(197 * 1024)}});
    QVERIFY(h.prepareRelease(archive));
    QVERIFY(writeFile(h.file(QStringLiteral("post.cds")), oldRows));
    QVERIFY(writeFile(h.file(QStringLiteral("Postrove.so")), "old search"));
    const QMap<QString, QByteArray> before = h.programFiles();
    QVERIFY(disk.fill());

    QByteArray said;
    // The updater must work out the room it needs before writing anything. Its error output says
    // nothing was updated and how much was needed.
    QCOMPARE(h.runUpdater(&said), 1);

    // Refused for the room it needs before anything was written.
    QVERIFY2(said.contains("nothing was updated") && said.contains("needed"), said.constData());
    QCOMPARE(h.programFiles(), before);
    QCOMPARE(readFile(h.file(QStringLiteral("post.cds"))), oldRows);
    // The archive is gone, and its room holds the word for the user.
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip"))));
    QCOMPARE(h.result(), QStringLiteral("디스크 공간이 부족합니다. ") + kFailedText);
    QTRY_COMPARE(lines(h.log()), QStringList{h.file(QStringLiteral("Pelvaro"))});
}

// killedAt counts the swap's steps, which the checks on the mixed state bear out. With four
// entries, steps 1 to 3 swap post.cds, Postrove.so and Glyphbin.so, Prentor.so fails, and steps 4
// and 5 put files back. At 5, post.cds is still new while Glyphbin.so is already gone, so putting
// back starts from the last file swapped.
void TestUpdater::swapCutShortIsSettledBeforeTheProgramRuns_data()
{
    QTest::addColumn<int>("killedAt"); // 0: journal written; 1, 2, ...: files swapped in or put back
    QTest::addColumn<bool>("lastFails"); // a folder stands where the last file should go
    QTest::addColumn<QString>("settledBy");
    QTest::addColumn<bool>("allNew"); // else all old
    QTest::newRow("before the first file, by the updater") << 0 << false << "updater" << true;
    QTest::newRow("after one file, by the updater") << 1 << false << "updater" << true;
    QTest::newRow("after one file, by the program") << 1 << false << "program" << true;
    QTest::newRow("before the last file, by the program") << 2 << false << "program" << true;
    QTest::newRow("while putting back, by the updater") << 5 << true << "updater" << false;
    QTest::newRow("while putting back, by the program") << 5 << true << "program" << false;
}

// A swap cut short is either finished (all new) when no file failed, or rolled back (all old) when
// one did, whichever of the updater or the program gets to it first.
void TestUpdater::swapCutShortIsSettledBeforeTheProgramRuns()
{
    QFETCH(int, killedAt);
    QFETCH(bool, lastFails);
    QFETCH(QString, settledBy);
    QFETCH(bool, allNew);
    HandedOver h;
    // post.cds and Postrove.so replace old files, Glyphbin.so is new.
    QList<ZipEntry> entries = {{QStringLiteral("post.cds"), "new rows"},
                               {QStringLiteral("Postrove.so"), "new search"},
                               {QStringLiteral("Glyphbin.so"), "a file that was not there"}};
    if (lastFails)
        entries.append({QStringLiteral("Prentor.so"), "new label"});
    const QByteArray archive = makeZip(entries);
    QVERIFY(h.prepareRelease(archive));
    QVERIFY(writeFile(h.file(QStringLiteral("Postrove.so")), "old search"));
    if (lastFails)
        QVERIFY(QDir().mkpath(h.file(QStringLiteral("Prentor.so/inside"))));
    const QMap<QString, QByteArray> oldFiles = h.programFiles();
    // The snapshot records each file as the hex SHA-256 of its content, so the new state is the
    // old one with the archive's entries hashed the same way.
    QMap<QString, QByteArray> newFiles = oldFiles;
    for (const ZipEntry &e : std::as_const(entries))
        newFiles[e.name] = QCryptographicHash::hash(e.data, QCryptographicHash::Sha256).toHex();

    // Killed in the middle of the swap: old and new files mixed.
    QProcess killed;
    // The helper runs the swap for this folder and archive, then crashes itself at step killedAt;
    // CrashExit confirms it did not end normally.
    killed.start(QStringLiteral(UPDATE_SWAPKILL),
                 {h.file({}), h.file(QStringLiteral("Pelvaro.zip")), kNewerVersion, QString::number(killedAt)});
    QVERIFY(killed.waitForFinished());
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    if (killedAt > 0) {
        const QMap<QString, QByteArray> mixed = h.programFiles();
        QCOMPARE(mixed.value(QStringLiteral("post.cds")), newFiles.value(QStringLiteral("post.cds")));
        // Glyphbin.so is swapped in at step 3, so it is absent at steps 1 and 2, and absent again
        // once a rollback has removed it.
        QCOMPARE(mixed.value(QStringLiteral("Glyphbin.so")).isEmpty(), lastFails || killedAt < 3);
    }

    // The next start of the updater, or of the program, settles it before
    // the program runs.
    if (settledBy == u"updater") {
        QByteArray said;
        QCOMPARE(h.runUpdater(&said), allNew ? 0 : 1);
        QTRY_COMPARE(lines(h.log()), QStringList{h.file(QStringLiteral("Pelvaro"))});
    } else {
        QVERIFY(updateswap::settleInterruptedUpdate(h.file({}), h.file(QStringLiteral("Pelvaro.zip"))));
    }

    QMap<QString, QByteArray> expected = allNew ? newFiles : oldFiles;
    if (lastFails)
        expected.remove(QStringLiteral("Prentor.so/inside")); // a folder with nothing in it
    QCOMPARE(h.programFiles(), expected); // nothing left beside them either
    QCOMPARE(h.result(), allNew ? QStringLiteral("중단되었던 업그레이드를 마쳤습니다. 버전: 8.2")
                                : QStringLiteral("중단되었던 업그레이드를 마치지 못해 프로그램을 이전 그대로 "
                                                 "되돌렸습니다."));
    // Its release is used up.
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip"))));
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip.sig"))));
    // And nothing more is settled at a later start.
    QVERIFY(!updateswap::settleInterruptedUpdate(h.file({}), h.file(QStringLiteral("Pelvaro.zip"))));
}

// The full round trip with a probe that opens the delivered database, runs UpDate through a link
// placed in the program folder, and hands over with --hand-over.
void TestUpdater::roundTripRestartsProgramThatOpensItsDatabase()
{
    HandedOver h;
    QVERIFY(h.copyDeliveredDatabase());
    const QByteArray archive = makeZip({{QStringLiteral("post.cds"), "new rows"}});
    QVERIFY(h.prepare(archive, h.signer.signRelease(archive, kNewerVersion), DbProbePath));
    QVERIFY(QFile::link(TempProgramFolder::buildProgramFolder() + QStringLiteral("UpDate"),
                        h.file(QStringLiteral("UpDate"))));

    // The program, its database open, hands over to the updater and ends.
    // Its output goes nowhere, as from a desktop's launcher: a pipe of the
    // test's would be closed once the program ended, under the feet of the
    // updater and the program it starts again, which write to it too.
    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(h.file(QStringLiteral("Pelvaro")), {QStringLiteral("--hand-over")});
    QVERIFY(program.waitForFinished(60000));
    // The first line is the handing-over start: it found no result text, opened its database and
    // started the updater.
    QCOMPARE(lines(h.log()), QStringList{QStringLiteral("result: | database opened | updater started")});

    // The updater applies the release and starts the program again, which
    // finds the word of the updater and its database free to open.
    QTRY_COMPARE_WITH_TIMEOUT(lines(h.log()).size(), 2, 60000);
    QCOMPARE(lines(h.log()).last(),
             QStringLiteral("result:업그레이드를 마쳤습니다. 버전: 8.2 | database opened"));
    QCOMPARE(readFile(h.file(QStringLiteral("post.cds"))), QByteArray("new rows"));
    QVERIFY(!QFile::exists(h.file(QStringLiteral("Pelvaro.zip"))));
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
