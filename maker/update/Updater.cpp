#include "Updater.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "RegistryStore.h"
#include "SafeSave.h"
#include "UpdateHandOver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// post.cds is data: nobody runs it.
constexpr QFileDevice::Permissions kDataPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// A file name without any folder part.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// Opens the zip archive on a second descriptor of the open file, so that
// what is unpacked is exactly what was checked, even should the file's
// name be given to another file meanwhile.
ZipHandle openZip(QFile &archive, QString &error)
{
    const int fd = ::dup(archive.handle());
    std::FILE *stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!stream) {
        if (fd >= 0)
            ::close(fd);
        error = QStringLiteral("cannot read the archive: ") + systemError();
        return nullptr;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *source = zip_source_filep_create(stream, 0, -1, &zipError);
    if (!source) {
        std::fclose(stream);
        error = QStringLiteral("cannot read the archive: ") + QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return nullptr;
    }
    // The source owns the stream from here on.
    ZipHandle zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!zip) {
        zip_source_free(source);
        error = QStringLiteral("not a zip archive: ") + QString::fromUtf8(zip_error_strerror(&zipError));
    }
    zip_error_fini(&zipError);
    return zip;
}

// Why entry index cannot be unpacked; empty when it can.
QString entryProblem(zip_t *archive, zip_uint64_t index, const zip_stat_t &stat, QSet<QString> &seen)
{
    const QString name = QString::fromUtf8(stat.name);
    if (!knownUpdateFiles().contains(name))
        return QStringLiteral("unknown file \"%1\" in the archive").arg(name);
    if (seen.contains(name))
        return QStringLiteral("\"%1\" appears twice in the archive").arg(name);
    seen.insert(name);
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return QStringLiteral("\"%1\" is encrypted").arg(name);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return QStringLiteral("cannot read the attributes of \"%1\"").arg(name);
    // Entries made on Unix carry the file type: only plain files pass (a
    // link could point the write anywhere).
    const mode_t type = (attributes >> 16) & S_IFMT;
    if (system == ZIP_OPSYS_UNIX && type != 0 && type != S_IFREG)
        return QStringLiteral("\"%1\" is no plain file").arg(name);
    return {};
}

// Copies entry index into file; false on a damaged entry or a failed write.
bool copyEntry(zip_t *archive, zip_uint64_t index, SafeSave::Writer &file)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (!file.write(buffer, read))
            return false;
    }
    // The checksum is tested at the end of the entry.
    return zip_fclose(entry.release()) == 0;
}

// One file of the archive on its way into the program folder: written to
// staged first; when swapped in, the old file stays reachable as backup
// until every file is in.
struct Swap {
    QString target;
    QString staged;
    QString backup;
    bool hadOld = false;
    bool swapped = false;
};

QString hiddenBeside(const QString &folder, const QString &name, const char *suffix)
{
    return folder + u'.' + name + QLatin1String(suffix);
}

bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Keeps the old file as backup (a second name for it, so that the target
// never goes missing) and renames the staged file over the target.
bool swapIn(Swap &swap, QString &error)
{
    const QByteArray target = QFile::encodeName(swap.target);
    const QByteArray backup = QFile::encodeName(swap.backup);
    ::unlink(backup.constData()); // left by an earlier run that was cut short
    swap.hadOld = exists(swap.target);
    if (swap.hadOld && ::link(target.constData(), backup.constData()) != 0) {
        error = QStringLiteral("cannot keep the old \"%1\": ").arg(QFileInfo(swap.target).fileName()) + systemError();
        return false;
    }
    if (::rename(QFile::encodeName(swap.staged).constData(), target.constData()) != 0) {
        error = QStringLiteral("cannot put \"%1\" in place: ").arg(QFileInfo(swap.target).fileName()) + systemError();
        ::unlink(backup.constData());
        return false;
    }
    swap.swapped = true;
    return true;
}

// Puts every old file back, newest swap first.
void undo(std::vector<Swap> &swaps, QString &error)
{
    for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) {
        if (!it->swapped)
            continue;
        const QByteArray target = QFile::encodeName(it->target);
        const bool back = it->hadOld ? ::rename(QFile::encodeName(it->backup).constData(), target.constData()) == 0
                                     : ::unlink(target.constData()) == 0;
        if (!back) {
            error += QStringLiteral("; cannot put the old \"%1\" back: ").arg(QFileInfo(it->target).fileName())
                + systemError();
            // The backup is now the only copy of the old file: it stays.
            it->backup.clear();
        }
    }
}

void removeLeftovers(const std::vector<Swap> &swaps)
{
    for (const Swap &swap : swaps) {
        QFile::remove(swap.staged);
        if (!swap.backup.isEmpty())
            QFile::remove(swap.backup);
    }
}

// The renames reach the disk.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

UnpackResult notWritten(std::vector<Swap> &swaps, const QString &error)
{
    UnpackResult result;
    result.status = UnpackResult::Status::NotWritten;
    result.error = error;
    undo(swaps, result.error);
    removeLeftovers(swaps);
    return result;
}

} // namespace

const QStringList &knownUpdateFiles()
{
    static const QStringList names = {
        handover::kProgramName, handover::kUpdaterName,
        QStringLiteral("Postrove.so"), QStringLiteral("Prentor.so"),
        QStringLiteral("Newsflap.so"), QStringLiteral("Glyphbin.so"), QStringLiteral("Calcwedge.so"),
        QStringLiteral("TrundZip.so"), QStringLiteral("Folderpik.so"), QStringLiteral("Infoplate.so"),
        QStringLiteral("post.cds"),
    };
    return names;
}

UnpackResult installArchive(QFile &archive, const QString &folder)
{
    UnpackResult result;
    ZipHandle zip = openZip(archive, result.error);
    if (!zip)
        return result;

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count <= 0) {
        result.error = QStringLiteral("the archive is empty");
        return result;
    }
    std::vector<zip_stat_t> stats(static_cast<size_t>(count));
    QSet<QString> seen;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_init(&stats[i]);
        if (zip_stat_index(zip.get(), i, 0, &stats[i]) != 0 || !(stats[i].valid & ZIP_STAT_NAME)) {
            result.error = QStringLiteral("cannot read entry %1 of the archive").arg(i);
            return result;
        }
        result.error = entryProblem(zip.get(), i, stats[i], seen);
        if (!result.error.isEmpty())
            return result;
    }

    // Every file is written first, each whole and synced; one that fails
    // discards them all.
    std::vector<Swap> swaps;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const QString name = QString::fromUtf8(stats[i].name);
        Swap swap{folder + name, hiddenBeside(folder, name, ".update-new"), hiddenBeside(folder, name, ".update-old")};
        SafeSave::Writer file(swap.staged, name == u"post.cds" ? kDataPermissions : SafeSave::kProgram);
        swaps.push_back(swap);
        if (!file.open() || !copyEntry(zip.get(), i, file) || !file.commit()) {
            const QString why = file.errorString().isEmpty() ? QStringLiteral("damaged entry") : file.errorString();
            return notWritten(swaps, QStringLiteral("cannot unpack \"%1\": ").arg(name) + why);
        }
    }
    // Then swapped in; a swap that fails puts back the ones before it.
    for (Swap &swap : swaps) {
        QString error;
        if (!swapIn(swap, error))
            return notWritten(swaps, error);
    }
    removeLeftovers(swaps);
    syncFolder(folder);

    result.status = UnpackResult::Status::Installed;
    result.error.clear();
    for (const Swap &swap : swaps)
        result.written << QFileInfo(swap.target).fileName();
    return result;
}

SettingsResult readUpdaterSettings()
{
    const QString folder = programFolder();
    QString program = folder + handover::kProgramName;
    QString iniName = handover::kIniFileName;
    RegistryStore registry;
    if (registry.openKey(handover::kRegistryKey, false)) {
        if (registry.valueExists(handover::kExeFileValue))
            program = registry.readString(handover::kExeFileValue);
        if (registry.valueExists(handover::kIniFileValue))
            iniName = registry.readString(handover::kIniFileValue);
        registry.closeKey();
    }
    const QString zipName = IniFile(folder + iniName)
                                .read(handover::kZipSection, handover::kZipNameKey, handover::kArchiveName);

    SettingsResult result;
    const QFileInfo programInfo(program);
    if (!programInfo.isAbsolute() || QDir::cleanPath(programInfo.absolutePath()) + u'/' != folder) {
        result.error = QStringLiteral("the program \"%1\" is not in the program folder %2").arg(program, folder);
        return result;
    }
    if (!isBareName(iniName) || !isBareName(zipName)) {
        result.error = QStringLiteral("settings or archive name is not a file of the program folder");
        return result;
    }
    result.settings = UpdaterSettings{
        QDir::cleanPath(program),
        folder + iniName,
        folder + zipName,
        folder + zipName + handover::kSignatureSuffix,
    };
    return result;
}

bool isProgramRunning(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid || entry == self)
            continue;
        if (QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget() == target)
            return true;
    }
    return false;
}

UpdateResult applyUpdate(const UpdaterSettings &settings, const QString &folder, const QString &installedVersion)
{
    UpdateResult result;
    if (!exists(settings.archive)) {
        result.detail = QStringLiteral("no update archive; nothing to do");
        return result;
    }

    const qint64 maxBytes = updateArchiveLimit(settings.iniFile);
    QFile archive(settings.archive);
    ArchiveCheck check{ArchiveVerdict::Unreadable, {}, installedVersion};
    if (archive.open(QIODevice::ReadOnly))
        check = checkUpdateArchive(archive, settings.signature, updatePublicKey(settings.iniFile), maxBytes,
                                   installedVersion);
    if (check.verdict != ArchiveVerdict::Accepted) {
        result.outcome = UpdateResult::Outcome::Refused;
        result.message = refusalText(check, maxBytes);
        result.detail = QStringLiteral("nothing was updated: ") + result.message;
    } else {
        const UnpackResult unpacked = installArchive(archive, folder);
        switch (unpacked.status) {
        case UnpackResult::Status::Installed:
            result.outcome = UpdateResult::Outcome::Applied;
            result.message = QStringLiteral("업그레이드를 마쳤습니다. 버전: %1").arg(check.version);
            result.detail = QStringLiteral("updated to %1: ").arg(check.version)
                + unpacked.written.join(QStringLiteral(", "));
            break;
        case UnpackResult::Status::BadContent:
            result.outcome = UpdateResult::Outcome::Refused;
            result.message = QStringLiteral("업그레이드 파일의 내용이 올바르지 않아 패치하지 않습니다.");
            result.detail = QStringLiteral("nothing was updated: ") + unpacked.error;
            break;
        case UnpackResult::Status::NotWritten:
            result.outcome = UpdateResult::Outcome::Failed;
            result.message = QStringLiteral("업그레이드 파일을 적용하지 못해 프로그램을 이전 그대로 두었습니다.");
            result.detail = QStringLiteral("nothing was updated: ") + unpacked.error;
            break;
        }
    }
    archive.close();

    // Tried once, used up: a later run must not apply it again. (On a full
    // disk this also makes room for the result the program shows.)
    if (!QFile::remove(settings.archive))
        result.detail += QStringLiteral("; cannot remove ") + settings.archive;
    QFile::remove(settings.signature);
    return result;
}
