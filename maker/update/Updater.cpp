#include "Updater.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "RegistryStore.h"
#include "UpdateHandOver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <zip.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

constexpr QFileDevice::Permissions kProgramPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kDataPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// A file name without any folder part.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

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

// Copies entry index into file; false on a read error (a damaged entry).
bool copyEntry(zip_t *archive, zip_uint64_t index, QSaveFile &file)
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
        if (file.write(buffer, read) != read)
            return false;
    }
    // The checksum is tested at the end of the entry.
    return zip_fclose(entry.release()) == 0;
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

UnpackResult unpackUpdate(const QByteArray &archive, const QString &folder)
{
    UnpackResult result;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    ZipHandle zip(source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr);
    if (!zip) {
        result.error = QStringLiteral("not a zip archive: ") + QString::fromUtf8(zip_error_strerror(&error));
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return result;
    }
    zip_error_fini(&error);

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

    // Everything is written first; a file that fails discards them all.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const QString name = QString::fromUtf8(stats[i].name);
        auto file = std::make_unique<QSaveFile>(folder + name);
        if (!file->open(QIODevice::WriteOnly) || !copyEntry(zip.get(), i, *file)) {
            result.error = QStringLiteral("cannot unpack \"%1\"").arg(name);
            return result;
        }
        files.push_back(std::move(file));
    }
    for (const auto &file : files) {
        const QString name = QFileInfo(file->fileName()).fileName();
        if (!file->commit()) {
            result.error = QStringLiteral("cannot put \"%1\" in place").arg(name);
            return result;
        }
        QFile::setPermissions(file->fileName(), name == u"post.cds" ? kDataPermissions : kProgramPermissions);
        result.written << name;
    }
    result.ok = true;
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

UnpackResult applyUpdate(const UpdaterSettings &settings, const QString &folder)
{
    UnpackResult result;
    QFile archiveFile(settings.archive);
    QFile signatureFile(settings.signature);
    if (!archiveFile.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read ") + settings.archive;
        return result;
    }
    if (!signatureFile.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read ") + settings.signature;
        return result;
    }
    // One read: what is unpacked is exactly what was checked.
    const QByteArray archive = archiveFile.readAll();
    const QByteArray signature = signatureFile.read(1024);
    if (!verifySignature(archive, signature, updatePublicKey(settings.iniFile))) {
        result.error = QStringLiteral("the signature of the archive does not verify");
        return result;
    }
    return unpackUpdate(archive, folder);
}
