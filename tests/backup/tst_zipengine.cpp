// The zip engine's pack and unpack on real files and archives (hostile and
// damaged ones made here with the zip library), and its job from the settings.

#include "KoreanText.h"
#include "FileModes.h"
#include "IniFile.h"
#include "PlatformError.h"
#include "SafeSave.h"
#include "SmallFileSystem.h"
#include "ZipJob.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <zip.h>

namespace {

// The name stays raw bytes so hostile names go in unchanged; with link set, data is the link's
// target.
struct Entry {
    QByteArray name;
    QByteArray data;
    bool link = false;
};

// An archive with the entries exactly as given (names untouched), stored
// without compression so that a test can find and damage their bytes.
bool makeArchive(const QString &path, const QList<Entry> &entries)
{
    int code = 0;
    // ZIP_TRUNCATE replaces any archive already at path, so each call starts from an empty
    // archive.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const Entry &entry : entries) {
        // The buffer is not copied or freed by the source (freep 0); libzip reads it at zip_close,
        // so entries must outlive this function's work, which they do as the caller's list.
        zip_source_t *source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        // ZIP_FL_ENC_RAW stores the name bytes exactly as given, with no conversion.
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        if (index < 0) {
            // A source that was not added still belongs to the caller, so it is freed here;
            // zip_discard drops the archive without writing it.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        // Stored entries keep their bytes literally in the file, which makeDamagedArchive needs in
        // order to find "DAMAGED-HERE".
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes; S_IFLNK marks the
        // entry as a symbolic link.
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written only at zip_close, so a write failure shows up as a nonzero result
    // here.
    return zip_close(archive) == 0;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns "<missing>" for a file that cannot be read, so a comparison with real content fails
    // and a snapshot records the gap.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An archive whose entry holding "DAMAGED-HERE" fails its checksum.
bool makeDamagedArchive(const QString &path, const QList<Entry> &entries)
{
    if (!makeArchive(path, entries))
        return false;
    QByteArray bytes = readFile(path);
    // Changing one stored byte leaves the archive's structure readable, but the entry's checksum
    // no longer matches when it is extracted.
    const qsizetype at = bytes.indexOf("DAMAGED-HERE");
    if (at < 0)
        return false;
    bytes[at] = 'X';
    return writeFile(path, bytes);
}

// Every file and folder below root with its contents, to see what a job
// left behind.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are paths relative to root, and folders are recorded as "<dir>", so comparing two
        // snapshots catches any file or folder added, removed or changed.
        files.insert(path.mid(root.size()), it.fileInfo().isFile() ? readFile(path) : QByteArray("<dir>"));
    }
    return files;
}

} // namespace

class TestZipEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void masks_data();
    void masks();
    void backUpAndRestoreRoundTrip();
    void backUpWithoutFilesKeepsOldArchive();
    void hostileArchiveIsRefusedWhole_data();
    void hostileArchiveIsRefusedWhole();
    void restoreTakesOnlyPlainMatchingNames();
    void restoreTakesOnlyTheNamedFile();
    void damagedEntryReplacesNothing();
    void fullDiskKeepsWhatWasThere_data();
    void fullDiskKeepsWhatWasThere();
    void failuresAreToldInKorean_data();
    void failuresAreToldInKorean();
    void jobFromSettings();
    void jobRefusals_data();
    void jobRefusals();

private:
    // init() replaces this for each slot, and the old temporary folder is deleted with it. Each
    // root starts with DbData holding a live hAcunt.gdb whose content is "live database".
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_db;      // the database folder, "<root>/DbData/"
    QString m_backup;  // the back-up folder, "<root>/BakUp/"
};

void TestZipEngine::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_db = m_root->path() + QStringLiteral("/DbData/");
    m_backup = m_root->path() + QStringLiteral("/BakUp/");
    QVERIFY(QDir().mkpath(m_db));
    QVERIFY(QDir().mkpath(m_backup));
    QVERIFY(writeFile(m_db + QStringLiteral("hAcunt.gdb"), "live database"));
}

void TestZipEngine::masks_data()
{
    QTest::addColumn<QString>("zipFiles");
    QTest::addColumn<QStringList>("masks");
    QTest::newRow("one, ended") << QStringLiteral("/p/DbData/*.gdb;") << QStringList{QStringLiteral("/p/DbData/*.gdb")};
    QTest::newRow("unended, blanks, empty pieces")
        << QStringLiteral(" /a/*.gdb ;; /b/x.gdb") << QStringList{QStringLiteral("/a/*.gdb"), QStringLiteral("/b/x.gdb")};
    QTest::newRow("none") << QStringLiteral(" ; ") << QStringList{};
}

void TestZipEngine::masks()
{
    QFETCH(QString, zipFiles);
    QFETCH(QStringList, masks);
    QCOMPARE(zipjob::masksOf(zipFiles), masks);
}

void TestZipEngine::backUpAndRestoreRoundTrip()
{
    QVERIFY(writeFile(m_db + QStringLiteral("second.gdb"), "second file"));
    QVERIFY(writeFile(m_db + QStringLiteral("notes.txt"), "not a database"));
    const QString archive = m_backup + QStringLiteral("PlvkBkup.Zip");
    const QStringList masks{m_db + QStringLiteral("*.gdb")};

    // Only the *.gdb files are packed, so notes.txt stays out; pack returns the packed file names.
    QCOMPARE(zipjob::pack(archive, masks), (QStringList{QStringLiteral("hAcunt.gdb"), QStringLiteral("second.gdb")}));

    QVERIFY(writeFile(m_db + QStringLiteral("hAcunt.gdb"), "changed since"));
    QVERIFY(QFile::remove(m_db + QStringLiteral("second.gdb")));
    QVERIFY(writeFile(m_db + QStringLiteral("notes.txt"), "notes changed"));

    // The restore brings back the changed hAcunt.gdb and the removed second.gdb, but leaves
    // notes.txt as it was changed, because it matches no mask.
    QCOMPARE(zipjob::unpack(archive, m_db, masks), (QStringList{QStringLiteral("hAcunt.gdb"), QStringLiteral("second.gdb")}));
    QCOMPARE(readFile(m_db + QStringLiteral("hAcunt.gdb")), QByteArray("live database"));
    QCOMPARE(readFile(m_db + QStringLiteral("second.gdb")), QByteArray("second file"));
    QCOMPARE(readFile(m_db + QStringLiteral("notes.txt")), QByteArray("notes changed"));
    // Nothing half-written stays beside the files.
    QCOMPARE(QDir(m_db).entryList(QDir::Files).size(), 3);
    // The archive and what it gives back are household data: the owner's only.
    QCOMPARE(modeBits(archive), SafeSave::kPrivate);
    QCOMPARE(modeBits(m_db + QStringLiteral("hAcunt.gdb")), SafeSave::kPrivate);
}

void TestZipEngine::backUpWithoutFilesKeepsOldArchive()
{
    const QString archive = m_backup + QStringLiteral("PlvkBkup.Zip");
    zipjob::pack(archive, {m_db + QStringLiteral("*.gdb")});
    const QByteArray before = readFile(archive);

    // A mask matching no file throws PlatformError, and the existing archive stays byte for byte
    // as before.
    QVERIFY_THROWS_EXCEPTION(PlatformError, zipjob::pack(archive, {m_db + QStringLiteral("*.fdb")}));
    QCOMPARE(readFile(archive), before);
}

void TestZipEngine::hostileArchiveIsRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("parent folder") << QByteArray("../x.gdb") << false;
    QTest::newRow("parent inside a path") << QByteArray("sub/../../x.gdb") << false;
    QTest::newRow("parent with backslash") << QByteArray("..\\x.gdb") << false;
    QTest::newRow("absolute path") << QByteArray("<root>/abs.gdb") << false;
    QTest::newRow("drive letter") << QByteArray("C:x.gdb") << false;
    QTest::newRow("symbolic link") << QByteArray("link.gdb") << true;
}

void TestZipEngine::hostileArchiveIsRefusedWhole()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, link);
    // "<root>" becomes the real temporary root, which turns that row's name into an absolute path.
    name.replace("<root>", QFile::encodeName(m_root->path()));
    const QString archive = m_backup + QStringLiteral("PlvkBkup.Zip");
    // A sound entry first: even that one must not be written.
    QVERIFY(makeArchive(archive, {{"hAcunt.gdb", "from the archive"},
                                  {name, link ? QByteArray("../outside.gdb") : QByteArray("hostile"), link}}));
    // The whole root is snapshotted, so a file written anywhere, inside or outside DbData, would
    // show.
    const auto before = snapshot(m_root->path());

    QVERIFY_THROWS_EXCEPTION(PlatformError, zipjob::unpack(archive, m_db, {m_db + QStringLiteral("*.gdb")}));
    QCOMPARE(snapshot(m_root->path()), before);
}

void TestZipEngine::restoreTakesOnlyPlainMatchingNames()
{
    const QString archive = m_backup + QStringLiteral("PlvkBkup.Zip");
    QVERIFY(makeArchive(archive, {{"readme.txt", "text"}, {"sub/other.gdb", "nested"}, {"hAcunt.gdb", "restored"}}));

    // readme.txt matches no mask and sub/other.gdb is nested, so only hAcunt.gdb is taken; no sub
    // folder is made either.
    QCOMPARE(zipjob::unpack(archive, m_db, {m_db + QStringLiteral("*.gdb")}), QStringList{QStringLiteral("hAcunt.gdb")});
    QCOMPARE(QDir(m_db).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("hAcunt.gdb")});
    QCOMPARE(readFile(m_db + QStringLiteral("hAcunt.gdb")), QByteArray("restored"));

    // An archive with no database file at all changes nothing.
    QVERIFY(makeArchive(archive, {{"readme.txt", "text"}}));
    QVERIFY_THROWS_EXCEPTION(PlatformError, zipjob::unpack(archive, m_db, {m_db + QStringLiteral("*.gdb")}));
    QCOMPARE(readFile(m_db + QStringLiteral("hAcunt.gdb")), QByteArray("restored"));
}

void TestZipEngine::restoreTakesOnlyTheNamedFile()
{
    // The job of a back-up names the one live file: other database files
    // in the archive stay there.
    const QString archive = m_backup + QStringLiteral("PlvkBkup.Zip");
    QVERIFY(makeArchive(archive, {{"other.gdb", "other"}, {"hAcunt.gdb", "restored"},
                                  {"hAcunt-20260101-000000.gdb", "a safety copy"}}));

    // A mask naming one file takes only that file; other.gdb and the dated name stay in the
    // archive.
    QCOMPARE(zipjob::unpack(archive, m_db, {m_db + QStringLiteral("hAcunt.gdb")}), QStringList{QStringLiteral("hAcunt.gdb")});
    QCOMPARE(QDir(m_db).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("hAcunt.gdb")});
    QCOMPARE(readFile(m_db + QStringLiteral("hAcunt.gdb")), QByteArray("restored"));
}

void TestZipEngine::damagedEntryReplacesNothing()
{
    QVERIFY(writeFile(m_db + QStringLiteral("zz.gdb"), "second live"));
    const QString archive = m_backup + QStringLiteral("PlvkBkup.Zip");
    // The damaged entry is the second one; the sound hAcunt.gdb entry before it must not be
    // written either.
    QVERIFY(makeDamagedArchive(archive, {{"hAcunt.gdb", "sound entry"}, {"zz.gdb", "DAMAGED-HERE"}}));
    const auto before = snapshot(m_root->path());

    QVERIFY_THROWS_EXCEPTION(PlatformError, zipjob::unpack(archive, m_db, {m_db + QStringLiteral("*.gdb")}));
    QCOMPARE(snapshot(m_root->path()), before);
}

void TestZipEngine::fullDiskKeepsWhatWasThere_data()
{
    QTest::addColumn<int>("mode");
    // The mode is carried as an int, as run() takes it in the failure rows below.
    QTest::newRow("back-up onto a full disk") << int(zipjob::BackUp);
    QTest::newRow("restore onto a full disk") << int(zipjob::Restore);
}

void TestZipEngine::fullDiskKeepsWhatWasThere()
{
    QFETCH(int, mode);
    SmallFileSystem disk(1024 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    // A database that packs to more than the space a full disk leaves.
    QByteArray database(256 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < database.size(); ++i)
        database[i] = char((i * 7919) ^ (i >> 5));
    const QString live = disk.filePath(QStringLiteral("hAcunt.gdb"));
    const QString archive = disk.filePath(QStringLiteral("PlvkBkup.Zip"));
    QVERIFY(writeFile(live, database));
    // The first pack runs while space remains and gives the archive to keep; the live file is then
    // changed so that a restore would show.
    zipjob::pack(archive, {live});
    QVERIFY(writeFile(live, "changed since"));
    const QByteArray archiveBefore = readFile(archive);
    // Filling leaves no room for the new archive or the unpacked file.
    QVERIFY(disk.fill());

    if (mode == zipjob::BackUp)
        QVERIFY_THROWS_EXCEPTION(PlatformError, zipjob::pack(archive, {live}));
    else
        QVERIFY_THROWS_EXCEPTION(PlatformError, zipjob::unpack(archive, disk.path(), {live}));
    // Either mode must leave the old archive, the changed live file and no extra file behind.
    QCOMPARE(readFile(archive), archiveBefore);
    QCOMPARE(readFile(live), QByteArray("changed since"));
    QStringList left = QDir(disk.path()).entryList(QDir::Files);
    // entryList sorts by name ignoring case (hAcunt before PlvkBkup), while QStringList::sort() is
    // case-sensitive and puts 'P' before 'h'; sorting makes the order match the expected list.
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("PlvkBkup.Zip"), QStringLiteral("hAcunt.gdb")}));
}

void TestZipEngine::failuresAreToldInKorean_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("archiveBytes"); // "" leaves the archive made by a back-up
    QTest::addColumn<QString>("zipFiles");
    // Mode 1 restores and 0 backs up. "without the database" keeps the packed archive but names
    // mine.gdb, which it lacks; "nothing to back up" names none.gdb, which does not exist.
    QTest::newRow("not an archive") << 1 << QByteArray("this is no zip archive") << QStringLiteral("<db>hAcunt.gdb");
    QTest::newRow("damaged entry") << 1 << QByteArray("<damaged>") << QStringLiteral("<db>hAcunt.gdb");
    QTest::newRow("missing archive") << 1 << QByteArray("<none>") << QStringLiteral("<db>hAcunt.gdb");
    QTest::newRow("without the database") << 1 << QByteArray() << QStringLiteral("<db>mine.gdb");
    QTest::newRow("entry outside the folder") << 1 << QByteArray("<hostile>") << QStringLiteral("<db>hAcunt.gdb");
    QTest::newRow("nothing to back up") << 0 << QByteArray() << QStringLiteral("<db>none.gdb");
}

void TestZipEngine::failuresAreToldInKorean()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, archiveBytes);
    QFETCH(QString, zipFiles);
    const QString archive = m_backup + QStringLiteral("PlvkBkup.Zip");
    zipjob::pack(archive, {m_db + QStringLiteral("hAcunt.gdb")});
    if (archiveBytes == "<none>") {
        QVERIFY(QFile::remove(archive));
    } else if (archiveBytes == "<damaged>") {
        QVERIFY(makeDamagedArchive(archive, {{"hAcunt.gdb", "DAMAGED-HERE"}}));
    } else if (archiveBytes == "<hostile>") {
        QVERIFY(makeArchive(archive, {{"hAcunt.gdb", "sound"}, {"../x.gdb", "hostile"}}));
    } else if (!archiveBytes.isEmpty()) {
        QVERIFY(writeFile(archive, archiveBytes));
    }
    IniFile settings(m_root->path() + QStringLiteral("/Pelvaro.ini"));
    // ZiptDir and ZipName together give the archive's path, ZipFiles holds the ';'-ended masks,
    // and ZipsDir is the folder a restore writes into.
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZiptDir"), m_backup));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipName"), QStringLiteral("PlvkBkup.Zip")));
    // replace() changes the fetched copy in place, turning "<db>" into the database folder.
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipFiles"),
                           zipFiles.replace(QStringLiteral("<db>"), m_db) + u';'));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipsDir"), m_db));

    QString message;
    try {
        zipjob::run(mode, settings);
    } catch (const PlatformError &e) {
        message = e.message();
    }
    // An empty message means run() did not throw, which fails the slot here.
    QVERIFY(!message.isEmpty());
    // No word of the zip library's, and no file named.
    QVERIFY2(speaksKorean(message), qPrintable(message));
    // Whatever failed, the live database keeps its content.
    QCOMPARE(readFile(m_db + QStringLiteral("hAcunt.gdb")), QByteArray("live database"));
}

void TestZipEngine::jobFromSettings()
{
    // Folder and archive name are joined as they stand: a folder text
    // without its final "/" names a file beside the folder.
    IniFile settings(m_root->path() + QStringLiteral("/Pelvaro.ini"));
    // Without a final "/", joining gives "<root>/BakUpPlvkBkup.Zip", a file beside BakUp, which is
    // what the check below looks for.
    const QString folderText = m_root->path() + QStringLiteral("/BakUp");
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZiptDir"), folderText));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipName"), QStringLiteral("PlvkBkup.Zip")));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipFiles"), m_db + QStringLiteral("*.gdb;")));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipsDir"), m_db));

    zipjob::run(zipjob::BackUp, settings);
    QVERIFY(QFile::exists(folderText + QStringLiteral("PlvkBkup.Zip")));

    QVERIFY(writeFile(m_db + QStringLiteral("hAcunt.gdb"), "changed"));
    // The restore reads from that same joined path, so the change is undone and "live database" is
    // back.
    zipjob::run(zipjob::Restore, settings);
    QCOMPARE(readFile(m_db + QStringLiteral("hAcunt.gdb")), QByteArray("live database"));
}

void TestZipEngine::jobRefusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Mode 2 is neither back-up nor restore; the other rows override one setting each, with an
    // empty key leaving all four settings as written.
    QTest::newRow("unknown mode") << 2 << QString() << QString();
    QTest::newRow("restore without its folder") << 1 << QStringLiteral("ZipsDir") << QString();
    QTest::newRow("restore into a missing folder") << 1 << QStringLiteral("ZipsDir") << QStringLiteral("<root>/none/");
    QTest::newRow("restore of a missing archive") << 1 << QStringLiteral("ZipName") << QStringLiteral("none.zip");
}

void TestZipEngine::jobRefusals()
{
    QFETCH(int, mode);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // A sound archive and sound settings are made first, so only the one overridden setting can
    // cause the refusal.
    zipjob::pack(m_backup + QStringLiteral("PlvkBkup.Zip"), {m_db + QStringLiteral("*.gdb")});
    IniFile settings(m_root->path() + QStringLiteral("/Pelvaro.ini"));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZiptDir"), m_backup));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipName"), QStringLiteral("PlvkBkup.Zip")));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipFiles"), m_db + QStringLiteral("*.gdb;")));
    QVERIFY(settings.write(QStringLiteral("ZipList"), QStringLiteral("ZipsDir"), m_db));
    if (!key.isEmpty())
        QVERIFY(settings.write(QStringLiteral("ZipList"), key, QString(value).replace(QStringLiteral("<root>"), m_root->path())));
    QVERIFY(writeFile(m_db + QStringLiteral("hAcunt.gdb"), "changed"));
    // Run from a working folder of its own: nothing may land there.
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const auto before = snapshot(m_root->path());

    QVERIFY_THROWS_EXCEPTION(PlatformError, zipjob::run(mode, settings));
    QDir::setCurrent(previous);
    // The snapshot, taken after the live file was changed, must match: no file was written,
    // replaced or removed under the root.
    QCOMPARE(snapshot(m_root->path()), before);
    QVERIFY(QDir(work.path()).isEmpty());
}

// These slots need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestZipEngine)
#include "tst_zipengine.moc"
