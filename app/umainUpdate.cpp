// The main window's buttons that reach outside the program: the about box,
// the maker's home and download pages, and the update that fetches a new
// version and hands over to the updater.

#include "umain.h"

#include "ChildProcess.h"
#include "Cp949Text.h"
#include "Internet.h"
#include "Library.h"
#include "MakerCall.h"
#include "ProgramFolder.h"
#include "RegistryStore.h"
#include "Splash.h"
#include "TrundLib.h"
#include "UpdateHandOver.h"
#include "Utilities.h"

#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

const QString kInfoplate = QStringLiteral("Infoplate.so");
// The about box's texts: the date of the program's last change, and the
// version that follows the product name of the title strip.
const QString kChangeDate = QStringLiteral("최종 수정일: 2010.01.08");
const QString kVersion = QStringLiteral("Ver") + handover::kProgramVersion;

constexpr quint32 kWaitColour = 1448730;

// While a web call runs the event loop, the window's handlers must not act
// on it: it stays disabled until the call is over.
class DisabledWhileBusy
{
public:
    explicit DisabledWhileBusy(QWidget *window)
        : m_window(window)
        , m_wasEnabled(window->isEnabled())
    {
        m_window->setEnabled(false);
    }
    ~DisabledWhileBusy() { m_window->setEnabled(m_wasEnabled); }
    DisabledWhileBusy(const DisabledWhileBusy &) = delete;
    DisabledWhileBusy &operator=(const DisabledWhileBusy &) = delete;

private:
    QWidget *m_window;
    bool m_wasEnabled;
};

// One value for the updater under its registry key. A key or value the
// store refuses (no rights to the store file) is left out silently; the
// update goes on without it.
void writeUpdaterValue(const QString &name, const QString &value)
{
    RegistryStore registry;
    if (!registry.openKey(handover::kRegistryKey, true))
        return;
    try {
        registry.writeString(name, value);
    } catch (const PlatformError &) {
    }
    registry.closeKey();
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QString archiveAddress()
{
    return webHost() + QStringLiteral("/DTZIP/") + handover::kArchiveName;
}

// A step that did not fetch its file: nothing is said of one that failed
// (no connection, an error answer, a deadline); the others refuse the
// release, a file too large counting as tooLarge.
std::optional<ArchiveCheck> notFetched(Download fetched, ArchiveVerdict tooLarge, ArchiveCheck check)
{
    if (fetched == Download::Failed)
        return std::nullopt;
    check.verdict = fetched == Download::TooLarge ? tooLarge : ArchiveVerdict::Unreadable;
    return check;
}

// Fetches the release into the program folder and checks it: the
// signature file first, since it names the version, and the archive only
// for a newer release. No answer when a step failed; what was fetched is
// then removed.
std::optional<ArchiveCheck> fetchRelease(const QString &archive, const QString &signature, qint64 maxBytes,
                                         const QString &iniPath)
{
    ArchiveCheck check;
    check.installed = handover::kProgramVersion;
    const Download signatureFetched = DownloadToFile(archiveAddress() + handover::kSignatureSuffix, signature,
                                                     handover::kMaxSignatureBytes, kSignatureDeadlineMs);
    if (signatureFetched != Download::Fetched)
        return notFetched(signatureFetched, ArchiveVerdict::BadSignature, check);
    check = checkReleaseVersion(signature, handover::kProgramVersion);
    if (check.verdict != ArchiveVerdict::Accepted)
        return check;

    const Download archiveFetched = DownloadToFile(archiveAddress(), archive, maxBytes, kArchiveDeadlineMs);
    if (archiveFetched != Download::Fetched) {
        QFile::remove(signature);
        return notFetched(archiveFetched, ArchiveVerdict::TooLarge, check);
    }
    return checkUpdateArchive(archive, signature, updatePublicKey(iniPath), maxBytes, handover::kProgramVersion);
}

} // namespace

void Tfmain::HinfoClick()
{
    guarded([this] {
        // The beep sounds on every click, right after the load and before
        // its outcome counts; a failed load then shows its box without a
        // second beep. The library stays held through the call below, so
        // the one tested is the one called.
        Library held(Library::inProgramFolder(kInfoplate));
        const bool loaded = held.load();
        beeper().beep(750, 25);
        if (!loaded) {
            ShowInfo(kInfoplate + QStringLiteral(" 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다"));
            return;
        }
        const QByteArray changeDate = cp949::encode(kChangeDate);
        const QByteArray project =
            cp949::encode(QStringLiteral("PROJECT: ") + TrimLeftStr(TopTitle->text()) + kVersion);
        using AboutBoxFn = void (*)(const char *, const char *);
        makerCall<AboutBoxFn>(kInfoplate, "AboutBox",
                              [&](AboutBoxFn aboutBox) { aboutBox(changeDate.constData(), project.constData()); });
    });
}

void Tfmain::DgaBtnClick()
{
    guarded([] {
        // The home page in the desktop's browser; a host setting that is no
        // web address opens nothing.
        const QUrl home(webHost(), QUrl::StrictMode);
        if (!isWebAddress(home))
            return;
        // The browser the desktop starts must not inherit the database.
        ChildProcess::keepOpenFilesFromChildren();
        QDesktopServices::openUrl(home);
    });
}

void Tfmain::dDTZIPClick()
{
    guarded([this] {
        using Webnote = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char *);
        const QByteArray address = cp949::encode(webHost() + QStringLiteral("/soft.htm"));
        const std::int32_t top = y() + 85;
        const std::int32_t left = x() + width() - 580;
        makerCall<Webnote>(QStringLiteral("Newsflap.so"), "webnote",
                           [&](Webnote webnote) { webnote(top, left, 580, 560, address.constData()); });
    });
}

void Tfmain::ExeUpDateClick()
{
    guarded([this] {
        if (!AskYesNo(QStringLiteral("실행 파일을 Trund 서브에 있는 최신 파일로 패치합니다.")))
            return;
        bool reachable = false;
        {
            DisabledWhileBusy busy(this);
            reachable = InternetReachable(webHost());
        }
        if (!reachable) {
            ShowInfo(QStringLiteral("인터넷에 연결되지 않았습니다."));
            return;
        }
        DownloadUpdate();
    });
}

void Tfmain::DownloadUpdate()
{
    // What the updater reads. A settings file that cannot be written ends
    // the update here, before anything is fetched.
    writeUpdaterValue(handover::kIniFileValue, handover::kIniFileName);
    WriteIniStr(handover::kIniFileName, handover::kZipSection, handover::kZipNameKey, handover::kArchiveName);
    WriteIniStr(handover::kIniFileName, handover::kZipSection, handover::kExeNameKey, handover::kProgramName);
    WriteIniStr(handover::kIniFileName, handover::kZipSection, handover::kTempdayKey,
                QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    writeUpdaterValue(handover::kExeFileValue, programFile(handover::kProgramName));

    const QString iniPath = programFile(handover::kIniFileName);
    const qint64 maxBytes = updateArchiveLimit(iniPath);
    const QString archive = programFile(handover::kArchiveName);
    const QString signature = archive + handover::kSignatureSuffix;
    std::optional<ArchiveCheck> check;
    ShowWait(kWaitColour, QStringLiteral("업그레이드 파일을 다운받고 있습니다. 잠시만..."));
    {
        DisabledWhileBusy busy(this);
        check = fetchRelease(archive, signature, maxBytes, iniPath);
    }
    HideWait();
    // A failed download (no answer, an error, the deadline) leaves the
    // program as it was, without a word.
    if (!check)
        return;

    // A refused archive is never handed over, and not left where the
    // updater would find it; the user learns why.
    const auto giveUp = [&](const QString &why) {
        QFile::remove(archive);
        QFile::remove(signature);
        ShowInfo(why);
    };
    if (check->verdict != ArchiveVerdict::Accepted) {
        giveUp(refusalText(*check, maxBytes));
        return;
    }
    // The updater waits for this program to end, so it is started first:
    // when it cannot start, the program stays open and nothing is left.
    if (!startUpdater()) {
        giveUp(QStringLiteral("업그레이드 프로그램(UpDate)을 시작할 수 없어 패치하지 않습니다."));
        return;
    }
    CloseForPatch();
}

void Tfmain::ShowUpdateResult()
{
    guarded([] {
        const QString result = takeUpdateResult(programFolder());
        if (!result.isEmpty())
            ShowInfo(result);
    });
}

void Tfmain::CloseForPatch()
{
    ShowWait(kWaitColour, QStringLiteral("파일 패치를 위해 프로그램을 잠시 종료합니다...."));
    // A window of fixed size has to give way.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    int w = width();
    int h = height();
    while (w > 0) {
        w -= 3;
        h -= 3;
        // The window system gets no size below zero.
        resize(std::max(w, 0), std::max(h, 0));
        repaint();
    }
    HideWait();
    close();
}
