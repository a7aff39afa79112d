#include "Updater.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "RegistryStore.h"
#include "SafeSave.h"
#include "UpdateHandOver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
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

enum class Copy { Copied, TooLong, Damaged, NotWritten };

// Copies entry index into file, counting what it inflates to: more than
// allowed bytes ends the copy, whatever the entry declares.
Copy copyEntry(zip_t *archive, zip_uint64_t index, SafeSave::Writer &file, qint64 allowed)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return Copy::Damaged;
    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read < 0)
            return Copy::Damaged;
        if (read == 0)
            break;
        total += read;
        if (total > allowed)
            return Copy::TooLong;
        if (!file.write(buffer, read))
            return Copy::NotWritten;
    }
    // The checksum is tested at the end of the entry.
    if (zip_fclose(entry.release()) != 0)
        return Copy::Damaged;
    return file.commit() ? Copy::Copied : Copy::NotWritten;
}

// The disk of a folder as an ordinary user sees it.
struct Disk {
    qint64 free = 0; // bytes
    qint64 block = 4096;

    explicit Disk(const QString &folder)
    {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
            return;
        free = qint64(info.f_bavail) * qint64(info.f_frsize);
        if (info.f_frsize > 0)
            block = qint64(info.f_frsize);
    }

    // Room for files of these sizes: whole blocks each, one more for each
    // file's bookkeeping, and one for the journal of the swap. The old
    // files stay until all new ones are in.
    qint64 roomFor(const QList<qint64> &sizes) const
    {
        qint64 room = block;
        for (const qint64 size : sizes)
            room += ((size + block - 1) / block + 1) * block;
        return room;
    }
};

UnpackResult refused(UnpackResult::Status status, const QString &error, const QString &file = {})
{
    UnpackResult result;
    result.status = status;
    result.error = error;
    result.failedFile = file;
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

UnpackResult installArchive(QFile &archive, const QString &folder, qint64 maxUnpackedBytes, const QString &version,
                            const updateswap::StepHook &step)
{
    UnpackResult result;
    ZipHandle zip = openZip(archive, result.error);
    if (!zip)
        return result;

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count <= 0)
        return refused(UnpackResult::Status::BadContent, QStringLiteral("the archive is empty"));
    std::vector<zip_stat_t> stats(static_cast<size_t>(count));
    QList<qint64> sizes;
    qint64 declared = 0;
    QSet<QString> seen;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_init(&stats[i]);
        if (zip_stat_index(zip.get(), i, 0, &stats[i]) != 0 || !(stats[i].valid & ZIP_STAT_NAME)
            || !(stats[i].valid & ZIP_STAT_SIZE))
            return refused(UnpackResult::Status::BadContent, QStringLiteral("cannot read entry %1 of the archive").arg(i));
        const QString problem = entryProblem(zip.get(), i, stats[i], seen);
        if (!problem.isEmpty())
            return refused(UnpackResult::Status::BadContent, problem);
        // (Each at most the limit, and every name once: the sum stays small.)
        if (stats[i].size > zip_uint64_t(maxUnpackedBytes))
            return refused(UnpackResult::Status::TooLarge,
                           QStringLiteral("\"%1\" declares %2 bytes").arg(QString::fromUtf8(stats[i].name)).arg(stats[i].size));
        sizes << qint64(stats[i].size);
        declared += qint64(stats[i].size);
    }
    // What the entries declare is checked before anything is written;
    // while they are written, no entry may inflate beyond what it declares,
    // so neither the limit nor the room checked can be passed.
    if (declared > maxUnpackedBytes)
        return refused(UnpackResult::Status::TooLarge,
                       QStringLiteral("unpacked, the archive holds %1 bytes, more than %2")
                           .arg(declared)
                           .arg(maxUnpackedBytes));

    // Nobody settles a swap here while this one writes and swaps.
    const updateswap::FolderLock lock(folder, updateswap::FolderLock::Mode::Wait);
    const Disk disk(folder);
    const qint64 needed = disk.roomFor(sizes);
    if (disk.free < needed)
        return refused(UnpackResult::Status::NoSpace, QStringLiteral("%1 bytes free, %2 needed").arg(disk.free).arg(needed));

    // Every file is written first, each whole and synced; one that fails
    // discards them all.
    QStringList names;
    const auto discard = [&](UnpackResult::Status status, const QString &error, const QString &file) {
        for (const QString &name : names)
            QFile::remove(updateswap::stagedFile(folder, name));
        return refused(status, error, file);
    };
    qint64 unpacked = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const QString name = QString::fromUtf8(stats[i].name);
        const qint64 allowed = std::min(sizes[qsizetype(i)], maxUnpackedBytes - unpacked);
        SafeSave::Writer file(updateswap::stagedFile(folder, name),
                              name == u"post.cds" ? kDataPermissions : SafeSave::kProgram);
        const Copy copied = file.open() ? copyEntry(zip.get(), i, file, allowed) : Copy::NotWritten;
        switch (copied) {
        case Copy::Copied:
            names << name;
            unpacked += sizes[qsizetype(i)];
            continue;
        case Copy::TooLong:
            return discard(UnpackResult::Status::BadContent,
                           QStringLiteral("\"%1\" holds more than the %2 bytes it declares").arg(name).arg(allowed),
                           name);
        case Copy::Damaged:
            return discard(UnpackResult::Status::BadContent, QStringLiteral("\"%1\" is damaged").arg(name), name);
        case Copy::NotWritten:
            // Room taken meanwhile by something else shows here.
            const Disk now(folder);
            const bool full = now.free < now.roomFor({allowed});
            return discard(full ? UnpackResult::Status::NoSpace : UnpackResult::Status::NotWritten,
                           QStringLiteral("cannot unpack \"%1\": ").arg(name) + file.errorString(), name);
        }
    }

    // Then swapped in; a swap that fails puts back the ones before it.
    const updateswap::Outcome swapped = updateswap::swapIn(folder, names, version, step);
    result.error = swapped.detail;
    result.failedFile = swapped.failedFile;
    switch (swapped.status) {
    case updateswap::Outcome::Status::Done:
        result.status = UnpackResult::Status::Installed;
        result.written = names;
        break;
    case updateswap::Outcome::Status::RolledBack:
        result.status = UnpackResult::Status::NotWritten;
        break;
    case updateswap::Outcome::Status::Stuck:
        result.status = UnpackResult::Status::Stuck;
        break;
    }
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

namespace {

const QString kNotApplied = QStringLiteral("업그레이드 파일을 적용하지 못해 프로그램을 이전 그대로 두었습니다.");

bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The start time of process pid (in clock ticks since boot), which tells
// it from a later process given the same id; nothing once it has ended
// (a process that has ended but is not yet reaped counts as ended).
std::optional<QByteArray> processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // After the name in parentheses: state (field 3) ... start time (22).
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    return fields[19];
}

// What the user is told about an archive that could not be put in place.
QString unpackFailureText(const UnpackResult &unpacked, qint64 maxUnpackedBytes)
{
    switch (unpacked.status) {
    case UnpackResult::Status::Installed:
        return {};
    case UnpackResult::Status::BadContent:
        return QStringLiteral("업그레이드 파일의 내용이 올바르지 않아 패치하지 않습니다.");
    case UnpackResult::Status::TooLarge:
        return QStringLiteral("업그레이드 파일을 풀면 허용된 크기(%1MB)보다 커서 패치하지 않습니다.")
            .arg(maxUnpackedBytes / (1024 * 1024));
    case UnpackResult::Status::NoSpace:
        return QStringLiteral("디스크 공간이 부족합니다. ") + kNotApplied;
    case UnpackResult::Status::NotWritten:
        return unpacked.failedFile.isEmpty()
            ? kNotApplied
            : QStringLiteral("%1 파일을 바꿀 수 없습니다. ").arg(unpacked.failedFile) + kNotApplied;
    case UnpackResult::Status::Stuck:
        return QStringLiteral("업그레이드 파일을 적용하지 못했고, %1 파일을 이전 것으로 되돌리지 못했습니다. "
                              "프로그램을 다시 시작하면 다시 시도합니다.")
            .arg(unpacked.failedFile);
    }
    return kNotApplied;
}

// Tried once, used up: a later run must not apply it again. (On a full
// disk this also makes room for the result the program shows.)
void removeRelease(const UpdaterSettings &settings, UpdateResult &result)
{
    if (exists(settings.archive) && !QFile::remove(settings.archive))
        result.detail += QStringLiteral("; cannot remove ") + settings.archive;
    QFile::remove(settings.signature);
}

} // namespace

bool waitForProcessEnd(qint64 pid, int deadlineMs)
{
    const std::optional<QByteArray> started = processStart(pid);
    const QDeadlineTimer deadline(deadlineMs);
    while (started && processStart(pid) == started) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

UpdateResult applyUpdate(const UpdaterSettings &settings, const QString &folder, const QString &installedVersion)
{
    UpdateResult result;
    if (!exists(settings.archive)) {
        result.detail = QStringLiteral("no update archive; nothing to do");
        return result;
    }

    const qint64 maxBytes = updateArchiveLimit(settings.iniFile);
    const qint64 maxUnpackedBytes = maxBytes * kUnpackedPerArchive;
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
        const UnpackResult unpacked = installArchive(archive, folder, maxUnpackedBytes, check.version);
        if (unpacked.status == UnpackResult::Status::Installed) {
            result.outcome = UpdateResult::Outcome::Applied;
            result.message = QStringLiteral("업그레이드를 마쳤습니다. 버전: %1").arg(check.version);
            result.detail = QStringLiteral("updated to %1: ").arg(check.version)
                + unpacked.written.join(QStringLiteral(", "));
        } else {
            const bool refusedContent = unpacked.status == UnpackResult::Status::BadContent
                || unpacked.status == UnpackResult::Status::TooLarge;
            result.outcome = refusedContent ? UpdateResult::Outcome::Refused : UpdateResult::Outcome::Failed;
            result.message = unpackFailureText(unpacked, maxUnpackedBytes);
            result.detail = QStringLiteral("nothing was updated: ") + unpacked.error;
        }
    }
    archive.close();
    removeRelease(settings, result);
    return result;
}

UpdateResult runUpdate(const UpdaterSettings &settings, const QString &folder, const QString &installedVersion,
                       const WaitFor &wait)
{
    if (wait.pid > 0 && !waitForProcessEnd(wait.pid, wait.deadlineMs)) {
        UpdateResult result;
        result.outcome = UpdateResult::Outcome::NotEnded;
        result.message = QStringLiteral("프로그램이 끝나지 않아 업그레이드하지 않았습니다. 받은 업그레이드 파일은 "
                                        "지웠습니다. 프로그램을 끝낸 뒤 다시 업그레이드해 주세요.");
        result.detail = QStringLiteral("process %1 is still running; nothing was updated").arg(wait.pid);
        removeRelease(settings, result);
        return result;
    }
    // A swap that an earlier run did not live to finish comes first; its
    // release is then used up.
    if (const std::optional<updateswap::Outcome> settled =
            updateswap::settleInterruptedUpdate(folder, settings.archive)) {
        UpdateResult result;
        result.outcome = settled->status == updateswap::Outcome::Status::Done ? UpdateResult::Outcome::Applied
                                                                               : UpdateResult::Outcome::Failed;
        result.detail = QStringLiteral("settled an update that was cut short: ")
            + (settled->detail.isEmpty() ? updateswap::settledText(*settled) : settled->detail);
        return result;
    }
    return applyUpdate(settings, folder, installedVersion);
}
