// Tabs 1 to 3 of the settings page: the contact-group text, the back-up and
// restore of the database files through the zip engine, and the data reset.

#include "uInPut.h"

#include "AddrLogic.h"
#include "ByteLimitedLineEdit.h"
#include "Cp949Text.h"
#include "DatabaseCopy.h"
#include "DatabaseTarget.h"
#include "Dialogs.h"
#include "dMdul.h"
#include "FormKit.h"
#include "MainWindowBox.h"
#include "MaskEdit.h"
#include "PlatformError.h"
#include "untHeader.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>

#include <cstdint>

namespace {

using namespace FormKit;

const QString kZipSection = QStringLiteral("ZipList");
const QString kArchiveName = QStringLiteral("PlvkBkup.Zip");

const QString kNoArchive = QStringLiteral("복구할 백업파일이 존재하지 않습니다.");
const QString kAskRestore = QStringLiteral("작업내용을 확인하시기바랍니다.\n\n[백업파일복구]를 선택했습니다.\n\n"
                                           "원하시는 작업이 맞습니까??");
const QString kAskRestoreAgain = QStringLiteral(" 한 번 더 확인 하시기 바랍니다. 현재자료는 복구자료에 의해 대체됩니다.\n\n"
                                                " 하시고자 하는 작업이 정확하게 맞습니까??");
const QString kRestoreFailed = QStringLiteral("복구한 자료를 열 수 없어 복구하기 전의 자료로 되돌렸습니다.");
const QString kBackUpNotDone = QStringLiteral("백업하지 못했습니다.");
const QString kRestoreNotDone = QStringLiteral("백업 파일로 복구하지 않았습니다. 현재 자료는 그대로입니다.");
const QString kBrokenDatabase = QStringLiteral("현재 자료 파일을 데이터베이스로 열 수 없어 백업하지 않았습니다.\n\n"
                                               "이전 백업 파일은 그대로입니다.");
const QString kResetNotDone = QStringLiteral("자료를 초기화하지 못했습니다.\n\n자료는 초기화하기 전 그대로입니다.");
const QString kResetPartly = QStringLiteral("초기화하지 못한 자료는 그대로 남아 있습니다.\n\n"
                                            "초기화하기 전의 자료는 백업 폴더의 %1 파일에 보관되어 있습니다.");
const QString kRestoreFailedCaption = QStringLiteral("복구실패");
const QString kOnServer = QStringLiteral("자료가 데이터베이스 서버에 있어 이 프로그램에서는 백업하거나 복구할 수 "
                                         "없습니다.\n\n서버에서 백업하고 복구하시기 바랍니다.");
const QString kAskReset = QStringLiteral("확인하시기바랍니다. 삭제한 자료는 복구할 수 없습니다.\n\n"
                                         "하시고자하는 작업이 맞습니까??");
const QString kAskResetAgain = QStringLiteral(" 한 번 더 확인 하시기 바랍니다. 선택하신 모든 자료를 삭제합니다.\n\n"
                                              " 하시고자 하는 작업이 정확하게 맞습니까??");

void shortBeep()
{
    beeper().beep(750, 25);
}

// The system's own sound rather than a tone.
void defaultBeep()
{
    beeper().beep(0, 0);
}

// The live database file, the one the connection uses.
QString liveDatabase()
{
    return dMf->databasePath();
}

// A setting of the back-up or the restore. Should the settings file refuse
// it, the user learns that the job was not done before the file's own words.
void writeJobSetting(const QString &notDone, const QString &section, const QString &key, const QString &value)
{
    try {
        WriteIniStr(kSettingsFile, section, key, value);
    } catch (const PlatformError &e) {
        throw PlatformError(notDone + u'\n' + e.message());
    }
}

// The zip engine's job: the archive and the one file it holds, the live
// database; a restore takes nothing else from an archive.
void writeZipJob(const QString &notDone, const QString &archiveFolder)
{
    writeJobSetting(notDone, kZipSection, QStringLiteral("ZiptDir"), archiveFolder);
    writeJobSetting(notDone, kZipSection, QStringLiteral("ZipName"), kArchiveName);
    writeJobSetting(notDone, kZipSection, QStringLiteral("ZipFiles"), liveDatabase() + u';');
}

// The folder of the back-up folder text, where the safety copies go; never
// the working folder.
QString safetyCopyFolder(const QString &folderText)
{
    const QString folder = InPut::backupFolderToCreate(folderText);
    return folder.isEmpty() ? InPut::defaultBackupFolder() : folder;
}

// Whether the live database opens as the household database (its three
// tables are there); the write connection is left open.
bool databaseOpens()
{
    try {
        QSqlQuery tables = dMf->openQTmp(
            QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in "
                           "('ACCOUNT','ACNTBOOK','CUSTOMER')"));
        return tables.next() && tables.value(0).toInt() == 3;
    } catch (const PlatformError &) {
        return false;
    }
}

// The restore proper, with the connections closed: the live database file
// is kept first and put back when the restored one does not open. A copy
// of a file that ends up as it was goes again.
void restoreKeepingCopy(const QString &folderText)
{
    DatabaseCopy kept(liveDatabase(), safetyCopyFolder(folderText));
    RunZip(1, kSettingsFile);
    // The engine refused the archive and has said so; nothing changed.
    if (kept.dropIfUnchanged())
        return;
    const bool opens = databaseOpens();
    // The query has ended, before its connection closes.
    dMf->closeAll();
    if (kept.isKept() && !opens) {
        kept.putBack();
        kept.dropIfUnchanged();
        showPlainMessage(kRestoreFailed, kRestoreFailedCaption);
    }
}

// A delete of the data reset in a transaction of its own; a failure is
// rolled back and reported, and the caller goes on either way.
// Answers whether it was done.
bool ExecDeleteInTransaction(const QString &sql, const SqlValues &values = {})
{
    return dMf->write(WriteKind::Delete, sql, values).ok;
}

// Leaving the reset date runs its check once the focus has moved on.
class PakdayExitFilter final : public QObject
{
public:
    explicit PakdayExitFilter(TfInPut *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // Only a move to another control of the dialog leaves the date;
            // a box or another window taking the focus does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, m_dialog, [dialog = m_dialog] { guarded([dialog] { dialog->PakdayExit(); }); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfInPut *m_dialog;
};

} // namespace

bool InPut::isResetDate(const QString &text)
{
    if (!IsDateText(u'.', text))
        return false;
    // An emptied date passes, and then matches no line.
    QString digits = text;
    digits.remove(u'.');
    if (digits.trimmed().isEmpty())
        return true;
    return QDate::fromString(text, QStringLiteral("yyyy.MM.dd")).isValid();
}

void InPut::setWholeText(ByteLimitedLineEdit *edit, int designLimit, const QString &text)
{
    edit->setByteLimit(qMax(designLimit, cp949::width(text)));
    edit->setText(text);
}

void TfInPut::connectDataTabs()
{
    const auto on = [this](QToolButton *button, void (TfInPut::*handler)()) {
        connect(button, &QToolButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(rGbnBtn, &TfInPut::rGbnBtnClick);
    on(OkBtn2_1, &TfInPut::OkBtn2_1Click);
    on(VodeBtn2_1, &TfInPut::mExit0Click);
    on(PathBtn, &TfInPut::PathBtnClick);
    on(OkBtn2_2, &TfInPut::OkBtn2_2Click);
    on(VodeBtn2_2, &TfInPut::mExit0Click);
    on(OkBtn2_3, &TfInPut::OkBtn2_3Click);
    on(VodeBtn2_3, &TfInPut::VodeBtn2_3Click);
    for (QCheckBox *box : {Check1, Check2})
        connect(box, &QCheckBox::toggled, this, [this] { guarded([this] { Check1Click(); }); });
    Pakday->installEventFilter(new PakdayExitFilter(this));
}

void TfInPut::rGbnBtnClick()
{
    QSqlQuery query = dMf->openQTmp(QStringLiteral("select GUBN from CUSTOMER group By GUBN"));
    QString groups;
    bool any = false;
    while (query.next()) {
        groups += query.value(0).toString() + u';';
        any = true;
    }
    // An empty address book leaves the text as it was.
    if (any)
        InPut::setWholeText(GuBnEdt, 85, groups);
    shortBeep();
}

void TfInPut::OkBtn2_1Click()
{
    // A group the contacts' column cannot hold would make every save of
    // a contact in it fail.
    const QString tooWide = Addr::tooWideGroup(GuBnEdt->text());
    if (!tooWide.isEmpty()) {
        ShowInfo(QStringLiteral("주소록 구분은 한글 2자(4Byte)까지 입력할 수 있습니다.\n\n[") + tooWide + u']');
        GuBnEdt->setFocus();
        return;
    }
    WriteIniStr(kSettingsFile, QStringLiteral("명함구분"), QStringLiteral("fcGJg"), GuBnEdt->text());
    close();
}

void TfInPut::PathBtnClick()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("자료백업"));

    using BakUpFoldr = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char *);
    const QByteArray initialFolder = cp949::encode(PathEdt->text());
    const QRect shown = outerBox(this);
    const bool called = makerCall<BakUpFoldr>(QStringLiteral("Folderpik.so"), "BakUpFoldr", [&](BakUpFoldr choose) {
        choose(shown.top() - 20, shown.left() + 83, shown.height() + 140, 296, initialFolder.constData());
    });
    if (!called)
        return;
    const QString answer = clipboard->text();
    if (answer != QStringLiteral("NonDir"))
        InPut::setWholeText(PathEdt, 85, answer);
}

void TfInPut::OkBtn2_2Click()
{
    const QString folderText = PathEdt->text();
    const bool backUp = BakGbn->itemIndex() == 0;
    const QString notDone = backUp ? kBackUpNotDone : kRestoreNotDone;
    writeJobSetting(notDone, QStringLiteral("백업폴더"), QStringLiteral("fbPath"), folderText);
    // A database on a server is no file here to pack or replace.
    if (DatabaseTarget::isOnServer(liveDatabase())) {
        ShowInfo(kOnServer);
        return;
    }

    if (backUp) {
        // A database that does not open would replace the last good
        // archive with one that cannot be restored.
        if (!databaseOpens()) {
            ShowInfo(kBrokenDatabase);
            return;
        }
        // The back-up runs beside the open connections, without a question.
        writeZipJob(notDone, folderText);
        shortBeep();
        RunZip(0, kSettingsFile);
        close();
        return;
    }

    // The archive's name is the folder text and the file name joined as
    // they stand, as the zip engine joins them.
    if (!QFile::exists(folderText + kArchiveName)) {
        ShowInfo(kNoArchive);
        return;
    }
    if (!AskYesNo(kAskRestore))
        return;
    writeJobSetting(notDone, kZipSection, QStringLiteral("ZipsDir"), QFileInfo(liveDatabase()).absolutePath() + u'/');
    writeZipJob(notDone, folderText);
    shortBeep();
    if (!AskYesNo(kAskRestoreAgain))
        return;

    // The files are replaced with no connection on them; the next database
    // action connects again.
    dMf->closeAll();
    Delay(100);
    shortBeep();
    restoreKeepingCopy(folderText);
    Delay(100);
    close();
}

void TfInPut::Check1Click()
{
    Pakpanl->setVisible(Check1->isChecked());
    if (Check1->isChecked())
        Pakday->setMaskedText(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    OkBtn2_3->setEnabled(Check1->isChecked() || Check2->isChecked());
}

void TfInPut::PakdayExit()
{
    // A date that went out of sight with its panel is no longer left by the user.
    if (m_closed || !Pakday->isVisible() || InPut::isResetDate(Pakday->maskedText()))
        return;
    ShowInfo(kDateFormatMessage);
    Pakday->setFocus(Qt::OtherFocusReason);
}

void TfInPut::VodeBtn2_3Click()
{
    if (!Check1->isChecked() && !Check2->isChecked()) {
        close();
        return;
    }
    Check1->setChecked(false);
    Check2->setChecked(false);
}

void TfInPut::OkBtn2_3Click()
{
    const bool ledger = Check1->isChecked();
    const bool contacts = Check2->isChecked();
    const QString lastDay = Pakday->maskedText();
    // The OK button takes no focus, so the date may not have been left yet:
    // no ledger line goes by a date that is no date.
    if (ledger && !InPut::isResetDate(lastDay)) {
        ShowInfo(kDateFormatMessage);
        Pakday->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!AskYesNo(kAskReset)) {
        VodeBtn2_3Click();
        return;
    }
    defaultBeep();
    if (!AskYesNo(kAskResetAgain))
        return;

    // The live file is kept, with no connection on it: in the back-up
    // folder for the user, and put back here should the reset fail beyond
    // the rollback of its own deletes.
    dMf->closeAll();
    const QString folderText = ReadIniStr(kSettingsFile, QStringLiteral("백업폴더"), QStringLiteral("fbPath"), QString());
    DatabaseCopy kept(liveDatabase(), safetyCopyFolder(folderText));
    int done = 0;
    int failed = 0;
    const auto count = [&](bool ok) { ++(ok ? done : failed); };
    try {
        // Date texts compare as texts: the chosen day itself goes too.
        if (ledger)
            count(ExecDeleteInTransaction(QStringLiteral("Delete from AcntBook where IDAY <= :IDAY"),
                                          {{QStringLiteral("IDAY"), lastDay}}));
        if (contacts)
            count(ExecDeleteInTransaction(QStringLiteral("Delete from CUSTOMER")));
    } catch (...) {
        if (!kept.isKept())
            throw;
        dMf->closeAll();
        kept.putBack();
        kept.dropIfUnchanged();
        throw UserError(kResetNotDone);
    }
    // Each failed delete has been rolled back and told as such: a copy of
    // data that all stayed is not needed, one of data partly deleted is.
    if (failed > 0 && done == 0)
        kept.drop();
    else if (failed > 0 && kept.isKept())
        ShowInfo(kResetPartly.arg(QFileInfo(kept.copyPath()).fileName()));
    VodeBtn2_3Click();
}
