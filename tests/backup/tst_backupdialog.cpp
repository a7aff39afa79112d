// The contact-group tab and the back-up tab of the settings dialog, with the
// real zip engine and folder chooser in the test's program folder.

#include "DataTabs.h"

#include "ByteLimitedLineEdit.h"
#include "FileModes.h"
#include "ProgramFolder.h"
#include "SafeSave.h"
#include "SmallFileSystem.h"
#include "ZipJob.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <zip.h>

namespace {

// File name of the archive inside whichever back-up folder is used; the folder text and this name
// are joined directly.
const QString kArchiveName = QStringLiteral("PlvkBkup.Zip");
// The first of the two questions that a restore asks before its job runs.
const QString kAskRestore = QStringLiteral("작업내용을 확인하시기바랍니다.\n\n[백업파일복구]를 선택했습니다.\n\n"
                                           "원하시는 작업이 맞습니까??");
// The second restore question; answering No here still leaves the job settings written, as
// restoreAnsweredNo checks.
const QString kAskRestoreAgain = QStringLiteral(" 한 번 더 확인 하시기 바랍니다. 현재자료는 복구자료에 의해 대체됩니다.\n\n"
                                                " 하시고자 하는 작업이 정확하게 맞습니까??");
// The dialog's own box when the live file cannot be opened as a database; the back-up stops before
// the archive is touched.
const QString kBrokenDatabase = QStringLiteral("현재 자료 파일을 데이터베이스로 열 수 없어 백업하지 않았습니다.\n\n"
                                               "이전 백업 파일은 그대로입니다.");
// The dialog's box when Target names a database on a server; back-up and restore are both refused
// with it.
const QString kOnServer = QStringLiteral("자료가 데이터베이스 서버에 있어 이 프로그램에서는 백업하거나 복구할 수 "
                                         "없습니다.\n\n서버에서 백업하고 복구하시기 바랍니다.");

// Relies on programFolder() ending with a slash, as every path built on it in these tests does.
QString databaseFolder()
{
    return programFolder() + QStringLiteral("DbData/");
}

QString databaseFile()
{
    return databaseFolder() + QStringLiteral("hAcunt.gdb");
}

// A file that is missing or cannot be read comes back as empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of an archive's entries.
QStringList entriesOf(const QString &archivePath)
{
    // Returns "<no archive>" when the file cannot be opened, so comparisons fail with a readable
    // value. Names are taken as stored, so any folder part in an entry would show.
    QStringList names;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {QStringLiteral("<no archive>")};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    // The archive was only read, so it is discarded rather than closed.
    zip_discard(archive);
    return names;
}

// Points the data module at the database that Target names now, as the
// main window's connection timer does.
void useTarget(const QString &target)
{
    // Written first because configuredTarget reads the value back from the settings; closeAll
    // drops the old connections before the path changes.
    WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("Database"), QStringLiteral("Target"), target);
    dMf->closeAll();
    dMf->setDatabasePath(TdMf::configuredTarget());
}

} // namespace

// Each test drives tab 1 (groups) or tab 2 (back-up and restore) of the settings dialog through
// the fixture, then checks files, settings and the boxes and beeps the fixture recorded.
class TestBackupDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rebuildGroups_data();
    void rebuildGroups();
    void saveGroups_data();
    void saveGroups();

    void folderChooserMissing();
    void folderChooser_data();
    void folderChooser();

    void backUpAndRestoreRoundTrip();
    void backUpOfBrokenDatabaseKeepsTheArchive_data();
    void backUpOfBrokenDatabaseKeepsTheArchive();
    void backUpOnFullDiskKeepsTheArchive();
    void backUpAndRestoreFollowTarget_data();
    void backUpAndRestoreFollowTarget();
    void serverTargetIsRefused_data();
    void serverTargetIsRefused();
    void restoreTakesOnlyTheLiveDatabase();
    void safetyCopyThatCannotBeWrittenStopsTheRestore();
    void restoreWithoutArchive_data();
    void restoreWithoutArchive();
    void restoreAnsweredNo_data();
    void restoreAnsweredNo();
    void restoredFileThatDoesNotOpenIsPutBack();
    void restoreOnNearlyFullDiskLeavesNoCopy();
    void hostileArchiveIsRefused();
    void unwritableSettingsStopBeforeTheJob();

private:
    // A back-up of the current database in the default back-up folder,
    // made by the engine itself.
    void backUpNow();
    // Runs the restore on tab 2 with the given answers to its two questions.
    void restore(QList<MessageAnswer> answers, const QString &folderText = {});

    // Rebuilt by init for every test function and data row, so each one starts from a fresh
    // fixture.
    std::unique_ptr<DataTabsFixture> m_f;
};

void TestBackupDialog::init()
{
    m_f = std::make_unique<DataTabsFixture>();
    // Puts the zip engine from the build into the test's program folder; the back-up and restore
    // cases rely on it.
    QVERIFY(m_f->folder.linkFromBuild(QStringLiteral("TrundZip.so")));
}

void TestBackupDialog::cleanup()
{
    m_f.reset();
}

void TestBackupDialog::backUpNow()
{
    // The folder may not exist yet. pack gets a wildcard, so every .gdb file in the database
    // folder goes into the archive.
    QDir().mkpath(InPut::defaultBackupFolder());
    zipjob::pack(InPut::defaultBackupFolder() + kArchiveName, {databaseFolder() + QStringLiteral("*.gdb")});
}

void TestBackupDialog::restore(QList<MessageAnswer> answers, const QString &folderText)
{
    // The answers are queued before the dialog opens, because the questions come up inside the
    // click.
    m_f->boxes.answers = answers;
    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        if (!folderText.isEmpty())
            dialog->PathEdt->setText(folderText);
        // Index 1 chooses restore; index 0, the default, backs up.
        dialog->BakGbn->setItemIndex(1);
        dialog->OkBtn2_2->click();
    }));
}

void TestBackupDialog::rebuildGroups_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("shown");
    // With no contacts, the edit shows the default groups.
    QTest::newRow("empty address book") << QStringList{} << QStringLiteral("가족;동창;기타");
    // Once per group, in the order the grouping gives; an empty group is an empty piece.
    QTest::newRow("groups of the contacts")
        << QStringList{QStringLiteral("친구"), QStringLiteral("가족"), QString(), QStringLiteral("친구")}
        << QStringLiteral(";가족;친구;");
    // Thirty groups, g10 to g39, each three characters plus a semicolon, for 120 characters in
    // all.
    QStringList many;
    QString all;
    for (int i = 10; i < 40; ++i) {
        many << QStringLiteral("g%1").arg(i);
        all += QStringLiteral("g%1;").arg(i);
    }
    QTest::newRow("longer than the edit takes by typing") << many << all;
}

void TestBackupDialog::rebuildGroups()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, shown);
    // Removes every contact, so only the rows added below decide the groups. Contact numbers start
    // at 1.
    QVERIFY(m_f->exec(QStringLiteral("delete from CUSTOMER")));
    for (int i = 0; i < groups.size(); ++i)
        QVERIFY(m_f->addContact(i + 1, groups[i]));

    QVERIFY(m_f->whileOpen(1, [&](TfInPut *dialog) {
        // Fills the edit from the contacts, with one beep recorded as the pair below.
        dialog->rGbnBtn->click();
        QCOMPARE(dialog->GuBnEdt->text(), shown);
        QCOMPARE(m_f->beeps.beeps, (QList<QPair<int, int>>{{750, 25}}));
        // Only the OK button writes.
        QCOMPARE(m_f->setting(QStringLiteral("명함구분"), QStringLiteral("fcGJg")), QStringLiteral("<absent>"));
    }));
}

void TestBackupDialog::saveGroups_data()
{
    // refused is the piece that the error box must name; it is empty when the text should be
    // saved.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refused");
    QTest::newRow("groups as typed") << QStringLiteral("회사;A B;") << QString();
    // Written empty: the readers then offer no groups, not the default ones.
    QTest::newRow("emptied") << QString() << QString();
    // Wider than a contact's group column: no contact could be saved in it.
    QTest::newRow("three syllables") << QStringLiteral("회사;친구들;") << QStringLiteral("친구들");
    // Two syllables and a blank take five bytes in code page 949, one more than the four the
    // message allows.
    QTest::newRow("blank inside") << QStringLiteral("친 구") << QStringLiteral("친 구");
}

void TestBackupDialog::saveGroups()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    QVERIFY(m_f->whileOpen(1, [&](TfInPut *dialog) {
        // Cleared first, since typing would add to the text the dialog opened with.
        dialog->GuBnEdt->clear();
        typeText(dialog->GuBnEdt, typed);
        dialog->OkBtn2_1->click();
        // Refused, the dialog stays open with the text for mending.
        QCOMPARE(dialog->isVisible(), !refused.isEmpty());
        if (!refused.isEmpty())
            QCOMPARE(QApplication::focusWidget(), dialog->GuBnEdt);
    }));
    // On success the setting holds the text exactly as typed and no box came up. On refusal
    // nothing is written and one box names the piece in brackets.
    if (refused.isEmpty()) {
        QCOMPARE(m_f->setting(QStringLiteral("명함구분"), QStringLiteral("fcGJg")), typed);
        QVERIFY(m_f->boxes.shown.isEmpty());
    } else {
        QCOMPARE(m_f->setting(QStringLiteral("명함구분"), QStringLiteral("fcGJg")), QStringLiteral("<absent>"));
        QCOMPARE(m_f->boxes.texts(),
                 QStringList{QStringLiteral("주소록 구분은 한글 2자(4Byte)까지 입력할 수 있습니다.\n\n[") + refused + u']'});
    }
}

// Folderpik.so is not linked in this test, so the button can only beep and report the missing
// library, leaving the path text alone.
void TestBackupDialog::folderChooserMissing()
{
    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        const QString before = dialog->PathEdt->text();
        dialog->PathBtn->click();
        QCOMPARE(m_f->beeps.beeps, (QList<QPair<int, int>>{{750, 25}}));
        QCOMPARE(m_f->boxes.texts(),
                 QStringList{QStringLiteral("Folderpik.so 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다")});
        QCOMPARE(dialog->PathEdt->text(), before);
    }));
}

void TestBackupDialog::folderChooser_data()
{
    QTest::addColumn<bool>("pick");
    QTest::newRow("folder picked") << true;
    QTest::newRow("cancelled") << false;
}

void TestBackupDialog::folderChooser()
{
    QFETCH(bool, pick);
    // Linked only here; folderChooserMissing relies on its absence.
    QVERIFY(m_f->folder.linkFromBuild(QStringLiteral("Folderpik.so")));
    const QString start = InPut::defaultBackupFolder();
    // Gives the chooser a child folder to pick.
    QVERIFY(QDir().mkpath(start + QStringLiteral("sub")));

    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        const QRect settings = dialog->frameGeometry();
        QRect chooserPlace;
        QString chooserTitle;
        QString startShown;
        // Installed before the click, because the click does not return until the chooser closes.
        // The answer records what the chooser showed and then picks or cancels.
        answerNextModal([&](QWidget *chooser) {
            chooserPlace = chooser->geometry();
            chooserTitle = chooser->windowTitle();
            auto *tree = chooser->findChild<QTreeWidget *>(QStringLiteral("folderTree"));
            QTreeWidgetItem *current = tree ? tree->currentItem() : nullptr;
            // Without a tree or a current item nothing is clicked. answerNextModal then closes the
            // chooser, and the checks below fail on startShown.
            if (!current)
                return;
            // The item's path has no final slash, hence the u'/' added in the comparison below.
            startShown = current->data(0, Qt::UserRole).toString();
            if (!pick) {
                chooser->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
                return;
            }
            current->setExpanded(true);
            // Selects the child named "sub" after expanding the start folder.
            for (int i = 0; i < current->childCount(); ++i) {
                if (current->child(i)->text(0) == QStringLiteral("sub"))
                    tree->setCurrentItem(current->child(i));
            }
            chooser->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        dialog->PathBtn->click();

        // The chooser is placed relative to the settings frame: 83 to the right, 20 up, 296 wide
        // and 140 taller.
        QCOMPARE(chooserPlace, QRect(settings.left() + 83, settings.top() - 20, 296, settings.height() + 140));
        QCOMPARE(chooserTitle, QStringLiteral("자료백업"));
        QCOMPARE(startShown + u'/', start);
        QCOMPARE(dialog->PathEdt->text(), pick ? start + QStringLiteral("sub/") : start);
        QVERIFY(m_f->boxes.shown.isEmpty());
    }));
    // Nothing is written before an OK button.
    QCOMPARE(m_f->setting(QStringLiteral("백업폴더"), QStringLiteral("fbPath")), QStringLiteral("<absent>"));
}

void TestBackupDialog::backUpAndRestoreRoundTrip()
{
    // A line that the restore must bring back after it is deleted.
    QVERIFY(m_f->addLine(QStringLiteral("090315010203P"), QStringLiteral("2009.03.15")));
    const QString folderText = InPut::defaultBackupFolder();

    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        // Back-up is the default task, so a plain click backs up.
        QCOMPARE(dialog->BakGbn->itemIndex(), 0);
        dialog->OkBtn2_2->click();
    }));
    QVERIFY(QFile::exists(folderText + kArchiveName));
    // The back-up saves its folder and the job it ran: folder, archive name, and the file list
    // with a trailing semicolon. ZipsDir, the restore target, stays unwritten.
    QCOMPARE(m_f->setting(QStringLiteral("백업폴더"), QStringLiteral("fbPath")), folderText);
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZiptDir")), folderText);
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipName")), kArchiveName);
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipFiles")), databaseFile() + u';');
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipsDir")), QStringLiteral("<absent>"));
    // The back-up asks nothing and leaves the connection as it was.
    QVERIFY(m_f->boxes.shown.isEmpty());
    QVERIFY(dMf->isWriteConnected());

    // The database is stored under its bare name without folders, and the archive gets private
    // file modes.
    QCOMPARE(entriesOf(folderText + kArchiveName), QStringList{QStringLiteral("hAcunt.gdb")});
    QCOMPARE(modeBits(folderText + kArchiveName), SafeSave::kPrivate);

    QVERIFY(m_f->exec(QStringLiteral("delete from ACNTBOOK where JPNO='090315010203P'")));
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090315010203P'")), 0);

    restore({MessageAnswer::Yes, MessageAnswer::Yes});
    QCOMPARE(m_f->boxes.texts(), (QStringList{kAskRestore, kAskRestoreAgain}));
    // The restore target is the live database's folder.
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipsDir")), databaseFolder());
    // Both connections are dropped, so nothing holds the replaced file.
    QVERIFY(!dMf->isWriteConnected());
    QVERIFY(!dMf->isListConnected());
    // The next database action connects again and finds the line.
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090315010203P'")), 1);
    // Nothing but the restored database is left in its folder.
    QCOMPARE(QDir(databaseFolder()).entryList(QDir::Files), QStringList{QStringLiteral("hAcunt.gdb")});
    QCOMPARE(modeBits(databaseFile()), SafeSave::kPrivate);

    // What was live before the restore stays in the back-up folder, a
    // database of its own that the user can put back.
    const QStringList copies = safetyCopies(folderText);
    // There is exactly one safety copy, and opening it shows the line still deleted, so it holds
    // the state from just before the restore.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(modeBits(folderText + copies[0]), SafeSave::kPrivate);
    dMf->closeAll();
    dMf->setDatabasePath(folderText + copies[0]);
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090315010203P'")), 0);
}

void TestBackupDialog::backUpOfBrokenDatabaseKeepsTheArchive_data()
{
    QTest::addColumn<QByteArray>("database");
    // Written over the live file: nothing at all, or 64 KiB of 'x'. Neither opens as a database.
    QTest::newRow("cut to 0 bytes") << QByteArray();
    QTest::newRow("no database") << QByteArray(64 * 1024, 'x');
}

void TestBackupDialog::backUpOfBrokenDatabaseKeepsTheArchive()
{
    QFETCH(QByteArray, database);
    // A real archive is made first, so the test can show that it survives byte for byte.
    backUpNow();
    const QString folderText = InPut::defaultBackupFolder();
    const QByteArray archive = contents(folderText + kArchiveName);
    QVERIFY(archive.size() > 1000);
    // The connections are closed before the file under them is replaced.
    dMf->closeAll();
    QVERIFY(SafeSave::writeWhole(databaseFile(), database, SafeSave::kPrivate));

    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        // (Opening the dialog fails to list the account titles.)
        m_f->boxes.shown.clear();
        dialog->OkBtn2_2->click();
        QCOMPARE(m_f->boxes.texts(), QStringList{kBrokenDatabase});
        QVERIFY(dialog->isVisible());
    }));
    // The archive is untouched, no stray file lies beside it, no job settings were written, and
    // the broken file is left as it was.
    QCOMPARE(contents(folderText + kArchiveName), archive);
    QCOMPARE(QDir(folderText).entryList(QDir::Files), QStringList{kArchiveName});
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipFiles")), QStringLiteral("<absent>"));
    QCOMPARE(contents(databaseFile()), database);
}

void TestBackupDialog::backUpOnFullDiskKeepsTheArchive()
{
    // An 8 MiB disk; the test is skipped where one cannot be made.
    SmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    // The settings and the back-up folder on the disk that fills up.
    const QString settings = disk.filePath(QStringLiteral("Pelvaro.ini"));
    QVERIFY(SafeSave::writeWhole(settings, "[Web]\r\nHost=http://localhost\r\n", SafeSave::kPrivate));
    // The program folder's settings file becomes a link to the one on the small disk, so settings
    // writes land there too.
    QVERIFY(QFile::link(settings, programFile(QStringLiteral("Pelvaro.ini"))));
    const QString folderText = disk.path() + QStringLiteral("/BakUp/");
    QVERIFY(QDir().mkpath(folderText));
    // Each call opens the dialog, aims the back-up at the small disk's folder and runs it.
    const auto backUp = [&] {
        QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
            dialog->PathEdt->setText(folderText);
            dialog->OkBtn2_2->click();
        }));
    };
    backUp();
    const QByteArray archive = contents(folderText + kArchiveName);
    QCOMPARE(entriesOf(folderText + kArchiveName), QStringList{QStringLiteral("hAcunt.gdb")});
    const QByteArray settingsBefore = contents(settings);
    // A new line, so that a second archive would differ from the first.
    QVERIFY(m_f->addLine(QStringLiteral("090322010203P"), QStringLiteral("2009.03.22")));
    QVERIFY(disk.fill());

    // The engine tells its own failure in its own box.
    QString engineSaid;
    answerNextModal([&](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            engineSaid = message->text();
    });
    backUp();
    // The dialog adds no box of its own; on failure, the texts it did show are printed.
    QVERIFY2(m_f->boxes.shown.isEmpty(), qPrintable(m_f->boxes.texts().join(u'|')));
    QVERIFY2(engineSaid.startsWith(QStringLiteral("백업하지 못했습니다.")), qPrintable(engineSaid));
    QVERIFY2(speaksKorean(engineSaid), qPrintable(engineSaid));
    // The earlier archive survives whole, no partial file is left, and the settings bytes match
    // those after the first back-up.
    QCOMPARE(contents(folderText + kArchiveName), archive);
    QCOMPARE(QDir(folderText).entryList(QDir::Files), QStringList{kArchiveName});
    QCOMPARE(contents(settings), settingsBefore);
}

void TestBackupDialog::backUpAndRestoreFollowTarget_data()
{
    // "<home>/" stands for the program folder, "<elsewhere>/" for a folder outside it.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("live");
    // A relative Target is resolved against the program folder.
    QTest::newRow("relative to the program folder") << QStringLiteral("Mine/mine.gdb")
                                                    << QStringLiteral("<home>/Mine/mine.gdb");
    QTest::newRow("absolute") << QStringLiteral("<elsewhere>/mine.gdb") << QStringLiteral("<elsewhere>/mine.gdb");
}

void TestBackupDialog::backUpAndRestoreFollowTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, live);
    QTemporaryDir elsewhere;
    // Replaces the placeholders in both columns with real paths.
    for (QString *text : {&target, &live}) {
        text->replace(QStringLiteral("<home>/"), programFolder());
        text->replace(QStringLiteral("<elsewhere>"), elsewhere.path());
    }
    QVERIFY(QDir().mkpath(QFileInfo(live).absolutePath()));
    // The live database starts as a copy of the delivered one.
    QVERIFY(QFile::copy(databaseFile(), live));
    const QByteArray delivered = contents(databaseFile());
    // A relative Target is never taken from the working folder.
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    // Puts the working folder back even if a check fails; it is also restored explicitly before
    // the later checks.
    const auto goBack = qScopeGuard([&] { QDir::setCurrent(previous); });
    useTarget(target);
    // Shows that the relative Target was resolved against the program folder, not the working
    // folder.
    QCOMPARE(dMf->databasePath(), live);

    QVERIFY(m_f->addLine(QStringLiteral("090319010203P"), QStringLiteral("2009.03.19")));
    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) { dialog->OkBtn2_2->click(); }));
    const QString folderText = InPut::defaultBackupFolder();
    // The archive holds the Target's file under its own name.
    QCOMPARE(entriesOf(folderText + kArchiveName), QStringList{QStringLiteral("mine.gdb")});

    QVERIFY(m_f->exec(QStringLiteral("delete from ACNTBOOK where JPNO='090319010203P'")));
    restore({MessageAnswer::Yes, MessageAnswer::Yes});
    QDir::setCurrent(previous);
    // The restore target follows Target's folder, and the safety copy is named after Target's base
    // name.
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipsDir")), QFileInfo(live).absolutePath() + u'/');
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090319010203P'")), 1);
    QCOMPARE(QDir(QFileInfo(live).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("mine.gdb")});
    QCOMPARE(safetyCopies(folderText, QStringLiteral("mine")).size(), 1);
    // The database of the program folder was neither packed nor replaced.
    QCOMPARE(contents(databaseFile()), delivered);
    // Nothing was created in the working folder.
    QVERIFY(QDir(work.path()).isEmpty());
}

void TestBackupDialog::serverTargetIsRefused_data()
{
    QTest::addColumn<int>("task");
    // task is the BakGbn index: 0 backs up, 1 restores.
    QTest::newRow("back-up") << 0;
    QTest::newRow("restore") << 1;
}

void TestBackupDialog::serverTargetIsRefused()
{
    QFETCH(int, task);
    backUpNow();
    const QString folderText = InPut::defaultBackupFolder();
    const QByteArray archive = contents(folderText + kArchiveName);
    const QByteArray database = contents(databaseFile());
    // A host before the path makes Target a server database.
    useTarget(QStringLiteral("localhost:") + databaseFile());

    // Past a missing refusal the zip engine shows a box of its own that no
    // script answers: it is closed here and named, so that the fault fails
    // the test at once instead of waiting for a person.
    QStringList unanswered;
    // Fires every 5 ms until it goes out of scope at the end of the test.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == fInPut)
            return;
        const auto *message = qobject_cast<QMessageBox *>(modal);
        unanswered << (message ? message->text() : modal->windowTitle());
        modal->close();
    });
    closer.start(5);

    // Queued so that a restore which reached its questions would show them, making the comparison
    // with kOnServer alone fail.
    m_f->boxes.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        // (Opening the dialog fails to list the account titles, with no server.)
        m_f->boxes.shown.clear();
        dialog->BakGbn->setItemIndex(task);
        dialog->OkBtn2_2->click();
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(u'\n')));
        QCOMPARE(m_f->boxes.texts(), QStringList{kOnServer});
        QVERIFY(dialog->isVisible());
    }));
    // Refused before anything was written: no job settings, archive and database unchanged, and no
    // write connection.
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipFiles")), QStringLiteral("<absent>"));
    QCOMPARE(contents(folderText + kArchiveName), archive);
    QCOMPARE(QDir(folderText).entryList(QDir::Files), QStringList{kArchiveName});
    QCOMPARE(contents(databaseFile()), database);
    QVERIFY(!dMf->isWriteConnected());
}

void TestBackupDialog::restoreTakesOnlyTheLiveDatabase()
{
    // An archive with other database files beside the live one's.
    QTemporaryDir elsewhere;
    // One extra has a safety-copy name and the other an unrelated name; both are packed with the
    // live database.
    for (const QString &name : {QStringLiteral("other.gdb"), QStringLiteral("hAcunt-20200101-000000.gdb")}) {
        QFile extra(elsewhere.filePath(name));
        QVERIFY(extra.open(QIODevice::WriteOnly));
        extra.write("not the live database");
    }
    QVERIFY(m_f->addLine(QStringLiteral("090320010203P"), QStringLiteral("2009.03.20")));
    dMf->closeAll();
    QDir().mkpath(InPut::defaultBackupFolder());
    zipjob::pack(InPut::defaultBackupFolder() + kArchiveName,
                 {databaseFile(), elsewhere.filePath(QStringLiteral("*.gdb"))});
    QVERIFY(m_f->exec(QStringLiteral("delete from ACNTBOOK where JPNO='090320010203P'")));

    restore({MessageAnswer::Yes, MessageAnswer::Yes});
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090320010203P'")), 1);
    // Only the live database came back; neither extra was unpacked beside it.
    QCOMPARE(QDir(databaseFolder()).entryList(QDir::Files), QStringList{QStringLiteral("hAcunt.gdb")});
}

void TestBackupDialog::safetyCopyThatCannotBeWrittenStopsTheRestore()
{
    SmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    // The back-up folder is the small disk itself, and the archive is packed there before the disk
    // fills.
    const QString folderText = disk.path() + u'/';
    QVERIFY(m_f->addLine(QStringLiteral("090321010203P"), QStringLiteral("2009.03.21")));
    dMf->closeAll();
    zipjob::pack(folderText + kArchiveName, {databaseFile()});
    QVERIFY(m_f->exec(QStringLiteral("delete from ACNTBOOK where JPNO='090321010203P'")));
    QVERIFY(disk.fill());

    restore({MessageAnswer::Yes, MessageAnswer::Yes}, folderText);
    // The two questions, plus one box in Korean about the failure.
    QCOMPARE(m_f->boxes.shown.size(), 3);
    QVERIFY2(speaksKorean(m_f->boxes.shown.last().text), qPrintable(m_f->boxes.shown.last().text));
    // Without its safety copy the restore did not run.
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090321010203P'")), 0);
    // No safety copy was left on the full disk.
    QCOMPARE(safetyCopies(folderText), QStringList());
}

void TestBackupDialog::restoreWithoutArchive_data()
{
    // "<home>/" stands for the program folder.
    QTest::addColumn<QString>("folderText");
    // A folder that holds no archive.
    QTest::newRow("folder without an archive") << QStringLiteral("<home>/elsewhere/");
    // The archive's name is the folder text followed directly by the file name.
    QTest::newRow("folder text without its final slash") << QStringLiteral("<home>/BakUp");
}

void TestBackupDialog::restoreWithoutArchive()
{
    QFETCH(QString, folderText);
    folderText.replace(QStringLiteral("<home>/"), programFolder());
    backUpNow();

    m_f->boxes.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        dialog->PathEdt->setText(folderText);
        dialog->BakGbn->setItemIndex(1);
        dialog->OkBtn2_2->click();
        QCOMPARE(m_f->boxes.texts(), QStringList{QStringLiteral("복구할 백업파일이 존재하지 않습니다.")});
        QVERIFY(dialog->isVisible());
    }));
    // The folder setting is saved even though the restore found nothing; the restore target is
    // not.
    QCOMPARE(m_f->setting(QStringLiteral("백업폴더"), QStringLiteral("fbPath")), folderText);
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipsDir")), QStringLiteral("<absent>"));
}

void TestBackupDialog::restoreAnsweredNo_data()
{
    QTest::addColumn<QList<MessageAnswer>>("answers");
    QTest::addColumn<bool>("jobWritten");
    // jobWritten says whether ZipsDir and ZipName are in the settings after the No.
    QTest::newRow("first question") << QList<MessageAnswer>{MessageAnswer::No} << false;
    QTest::newRow("second question") << QList<MessageAnswer>{MessageAnswer::Yes, MessageAnswer::No} << true;
}

void TestBackupDialog::restoreAnsweredNo()
{
    QFETCH(QList<MessageAnswer>, answers);
    QFETCH(bool, jobWritten);
    backUpNow();
    QVERIFY(m_f->addLine(QStringLiteral("090316010203P"), QStringLiteral("2009.03.16")));
    const QByteArray before = contents(databaseFile());

    m_f->boxes.answers = answers;
    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        dialog->BakGbn->setItemIndex(1);
        dialog->OkBtn2_2->click();
        QVERIFY(dialog->isVisible());
        // Each question asked shows one box, so the count matches the answers given.
        QCOMPARE(m_f->boxes.shown.size(), answers.size());
    }));
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipsDir")),
             jobWritten ? databaseFolder() : QStringLiteral("<absent>"));
    QCOMPARE(m_f->setting(QStringLiteral("ZipList"), QStringLiteral("ZipName")),
             jobWritten ? kArchiveName : QStringLiteral("<absent>"));
    // Refusing keeps the write connection, the database file and the line as they were.
    QVERIFY(dMf->isWriteConnected());
    QCOMPARE(contents(databaseFile()), before);
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090316010203P'")), 1);
}

void TestBackupDialog::restoredFileThatDoesNotOpenIsPutBack()
{
    // An archive whose database file is no database.
    QTemporaryDir elsewhere;
    // 64 KiB of 'x' under the live database's name: it unpacks fine but opens as no database.
    QFile fake(elsewhere.filePath(QStringLiteral("hAcunt.gdb")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write(QByteArray(64 * 1024, 'x'));
    fake.close();
    QDir().mkpath(InPut::defaultBackupFolder());
    zipjob::pack(InPut::defaultBackupFolder() + kArchiveName, {fake.fileName()});
    QVERIFY(m_f->addLine(QStringLiteral("090317010203P"), QStringLiteral("2009.03.17")));

    restore({MessageAnswer::Yes, MessageAnswer::Yes});
    // The two questions, then the failure box with its own caption.
    QCOMPARE(m_f->boxes.shown.size(), 3);
    QCOMPARE(m_f->boxes.shown.last().text, QStringLiteral("복구한 자료를 열 수 없어 복구하기 전의 자료로 되돌렸습니다."));
    QCOMPARE(m_f->boxes.shown.last().caption, QStringLiteral("복구실패"));
    // The connection stays closed after the put-back. The line added before the restore is there,
    // so the previous file came back.
    QVERIFY(!dMf->isWriteConnected());
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090317010203P'")), 1);
    QCOMPARE(QDir(databaseFolder()).entryList(QDir::Files), QStringList{QStringLiteral("hAcunt.gdb")});
    // The data are as they were: no copy of them is left behind.
    QCOMPARE(safetyCopies(InPut::defaultBackupFolder()), QStringList());
}

void TestBackupDialog::restoreOnNearlyFullDiskLeavesNoCopy()
{
    // The live database and the back-up folder share a disk with room for
    // the safety copy but not for the restored file beside the live one.
    QVERIFY(m_f->addLine(QStringLiteral("090323010203P"), QStringLiteral("2009.03.23")));
    dMf->closeAll();
    // The disk is four times the database plus 1 MiB, which is room for the live copy and the
    // archive before leaveFree narrows it.
    SmallFileSystem disk(4 * QFileInfo(databaseFile()).size() + 1024 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    // The live database is moved onto the small disk, and Target points at it.
    const QString live = disk.filePath(QStringLiteral("Data/hAcunt.gdb"));
    QVERIFY(QDir().mkpath(QFileInfo(live).absolutePath()));
    QVERIFY(QFile::copy(databaseFile(), live));
    useTarget(live);
    const QString folderText = disk.path() + QStringLiteral("/BakUp/");
    QVERIFY(QDir().mkpath(folderText));
    zipjob::pack(folderText + kArchiveName, {live});
    // Deleted after packing, so only a restore could bring the line back.
    QVERIFY(m_f->exec(QStringLiteral("delete from ACNTBOOK where JPNO='090323010203P'")));
    dMf->closeAll();
    const qint64 size = QFileInfo(live).size();
    // Leaves room for one copy of the database and half again, not for two.
    QVERIFY(disk.leaveFree(size + size / 2));

    QString engineSaid;
    answerNextModal([&](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            engineSaid = message->text();
    });
    restore({MessageAnswer::Yes, MessageAnswer::Yes}, folderText);
    // The engine said that the data are as they were; no copy of them
    // is left to fill the disk.
    QVERIFY2(engineSaid.contains(QStringLiteral("현재 자료는 그대로입니다.")), qPrintable(engineSaid));
    // The dialog's own boxes are only the two questions; the failure came in the engine's box.
    QCOMPARE(m_f->boxes.texts(), (QStringList{kAskRestore, kAskRestoreAgain}));
    QCOMPARE(safetyCopies(folderText), QStringList());
    QCOMPARE(QDir(QFileInfo(live).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("hAcunt.gdb")});
    // The deleted line is still gone, so the live data are as they were before the restore.
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090323010203P'")), 0);
}

void TestBackupDialog::hostileArchiveIsRefused()
{
    // A sound database entry beside one that climbs out of the folder.
    const QByteArray database = contents(databaseFile());
    QDir().mkpath(InPut::defaultBackupFolder());
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(InPut::defaultBackupFolder() + kArchiveName).constData(),
                              ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    const QByteArray hostile("hostile");
    // zip_source_buffer neither copies nor frees the bytes, so database and hostile must stay
    // alive until zip_close reads them.
    zip_file_add(archive, "hAcunt.gdb", zip_source_buffer(archive, database.constData(), database.size(), 0), 0);
    // This entry climbs one level above the folder it is unpacked into.
    zip_file_add(archive, "../x.gdb", zip_source_buffer(archive, hostile.constData(), hostile.size(), 0), 0);
    QVERIFY(zip_close(archive) == 0);
    QVERIFY(m_f->addLine(QStringLiteral("090318010203P"), QStringLiteral("2009.03.18")));

    // The engine shows its refusal in its own error box.
    QString refusal;
    answerNextModal([&](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            refusal = message->text();
    });
    restore({MessageAnswer::Yes, MessageAnswer::Yes});
    QVERIFY2(speaksKorean(refusal), qPrintable(refusal));
    // From the database folder, "../" would land in the program folder, and no such file appeared
    // there.
    QVERIFY(!QFile::exists(programFolder() + QStringLiteral("x.gdb")));
    // The line added after packing is still there, so the live database was not replaced.
    QCOMPARE(m_f->count(QStringLiteral("select count(*) from ACNTBOOK where JPNO='090318010203P'")), 1);
    // Nothing was restored: no copy of the unchanged data is left.
    QCOMPARE(safetyCopies(InPut::defaultBackupFolder()), QStringList());
}

void TestBackupDialog::unwritableSettingsStopBeforeTheJob()
{
    const QString settings = programFile(QStringLiteral("Pelvaro.ini"));
    // Makes sure the settings file exists, then removes write permission from it for everyone.
    WriteIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("Web"), QStringLiteral("Host"), QStringLiteral("http://x"));
    QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ReadGroup));

    QVERIFY(m_f->whileOpen(2, [&](TfInPut *dialog) {
        dialog->OkBtn2_2->click();
        // The job's settings write fails first: one box joins the dialog's prefix with the error
        // and the full path. No archive is made and no beep sounds.
        QCOMPARE(m_f->boxes.texts(),
                 QStringList{QStringLiteral("백업하지 못했습니다.\nUnable to write to ") + settings});
        QVERIFY(dialog->isVisible());
    }));
    QVERIFY(!QFile::exists(InPut::defaultBackupFolder() + kArchiveName));
    QVERIFY(m_f->beeps.beeps.isEmpty());
}

// QTEST_MAIN creates a QApplication, which the dialogs and modal windows need.
QTEST_MAIN(TestBackupDialog)
#include "tst_backupdialog.moc"
