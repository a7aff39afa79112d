#include "ZipJob.h"

#include "IniFile.h"
#include "PlatformError.h"
#include "SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <vector>

namespace zipjob {

namespace {

const QString kSection = QStringLiteral("ZipList");

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct ZipSourceFree {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What a fault of the zip library means for the archive, in the user's words.
QString archiveFault(int zipError)
{
    switch (zipError) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return text("백업 파일을 열 수 없습니다.");
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
        return text("백업 파일의 형식이 올바르지 않습니다.");
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_COMPRESSED_DATA:
        return text("백업 파일이 손상되어 읽을 수 없습니다.");
    case ZIP_ER_MEMORY:
        return text("메모리가 부족합니다.");
    default:
        return text("백업 파일을 읽을 수 없습니다.");
    }
}

int errorCode(zip_error_t *error)
{
    return error ? zip_error_code_zip(error) : ZIP_ER_INTERNAL;
}

const QString kNotRestored = QStringLiteral("\n") + QString::fromUtf8("현재 자료는 그대로입니다.");

[[noreturn]] void refuseRestore(const QString &why)
{
    throw PlatformError(text("백업 파일로 복구하지 않았습니다.\n") + why + kNotRestored);
}

[[noreturn]] void refuseBackUp(const QString &why)
{
    throw PlatformError(text("백업하지 못했습니다.\n") + why);
}

// The name pattern of a mask ("*.gdb" of "/a/DbData/*.gdb") as an anchored
// expression.
QRegularExpression namePattern(const QString &mask)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(QFileInfo(mask).fileName()));
}

bool matchesAny(const QString &name, const std::vector<QRegularExpression> &patterns)
{
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

// What an entry's name and attributes make of it.
enum class EntryKind { Plain, Nested, Unsafe };

EntryKind kindOf(zip_t *archive, zip_uint64_t index, const QString &name)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0
        && system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
        return EntryKind::Unsafe;

    // Archives made elsewhere may separate folders with "\".
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\')
        || (name.size() >= 2 && name[1] == u':' && name[0].isLetter()))
        return EntryKind::Unsafe;
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
        return EntryKind::Unsafe;
    return parts.size() == 1 ? EntryKind::Plain : EntryKind::Nested;
}

// What went wrong while an entry was read into its file.
enum class CopyFault { None, Archive, Target };

// Reads one entry whole into its writer; a damaged archive fails its check
// sum here, before anything is put in place.
CopyFault copyEntry(zip_t *archive, zip_uint64_t index, SafeSave::Writer &target, int *zipError)
{
    ZipEntry entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        *zipError = errorCode(zip_get_error(archive));
        return CopyFault::Archive;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (read < 0) {
            *zipError = errorCode(zip_file_get_error(entry.get()));
            return CopyFault::Archive;
        }
        if (read == 0)
            return CopyFault::None;
        if (!target.write(buffer.data(), read))
            return CopyFault::Target;
    }
}

// The archive, built in memory by the zip library, written out whole or
// not at all; false when the file cannot be written.
bool writeArchive(zip_source_t *built, const QString &archivePath)
{
    SafeSave::Writer file(archivePath, SafeSave::kPrivate);
    if (!file.open() || zip_source_open(built) < 0)
        return false;
    std::vector<char> buffer(1 << 16);
    bool written = true;
    for (;;) {
        const zip_int64_t read = zip_source_read(built, buffer.data(), buffer.size());
        if (read <= 0) {
            written = written && read == 0;
            break;
        }
        if (!file.write(buffer.data(), read)) {
            written = false;
            break;
        }
    }
    zip_source_close(built);
    return written && file.commit();
}

} // namespace

QStringList masksOf(const QString &zipFiles)
{
    QStringList masks;
    for (const QString &piece : zipFiles.split(u';')) {
        const QString mask = piece.trimmed();
        if (!mask.isEmpty())
            masks << mask;
    }
    return masks;
}

QStringList pack(const QString &archivePath, const QStringList &masks)
{
    // Files by base name: a later mask naming the same name wins.
    QStringList names;
    QStringList paths;
    for (const QString &mask : masks) {
        const QFileInfo maskInfo(mask);
        const QDir folder = maskInfo.dir();
        const QStringList found = folder.entryList({maskInfo.fileName()}, QDir::Files, QDir::Name);
        for (const QString &name : found) {
            const qsizetype at = names.indexOf(name);
            if (at >= 0)
                paths[at] = folder.filePath(name);
            else {
                names << name;
                paths << folder.filePath(name);
            }
        }
    }
    if (names.isEmpty())
        refuseBackUp(text("백업할 자료 파일이 없습니다."));

    // Built in memory, so that the file on disk is written by checked
    // writes only, and replaces the old archive only when whole.
    zip_error_t error;
    zip_error_init(&error);
    ZipSource built(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!built)
        refuseBackUp(archiveFault(ZIP_ER_MEMORY));
    // The archive takes a reference of its own; ours outlives its close.
    zip_source_keep(built.get());
    zip_error_init(&error);
    ZipArchive archive(zip_open_from_source(built.get(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(built.get());
        refuseBackUp(archiveFault(ZIP_ER_MEMORY));
    }
    const QString unreadable = text("자료 파일을 읽을 수 없습니다.");
    for (qsizetype i = 0; i < names.size(); ++i) {
        zip_source_t *source = zip_source_file(archive.get(), QFile::encodeName(paths[i]).constData(), 0, 0);
        if (!source)
            refuseBackUp(unreadable);
        if (zip_file_add(archive.get(), names[i].toUtf8().constData(), source,
                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            refuseBackUp(unreadable);
        }
    }
    if (zip_close(archive.get()) < 0)
        refuseBackUp(unreadable);
    archive.release();

    if (!writeArchive(built.get(), archivePath)) {
        refuseBackUp(text("백업 파일을 쓸 수 없습니다. 백업 폴더에 쓸 수 있는지, 디스크 공간이 충분한지 "
                          "확인하시기 바랍니다. 이전 백업 파일은 그대로입니다."));
    }
    return names;
}

QStringList unpack(const QString &archivePath, const QString &folder, const QStringList &masks)
{
    // An empty folder text would mean the working folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        refuseRestore(text("자료를 복구할 폴더가 없습니다."));

    int code = 0;
    ZipArchive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!archive)
        refuseRestore(archiveFault(code));

    std::vector<QRegularExpression> patterns;
    for (const QString &mask : masks)
        patterns.push_back(namePattern(mask));

    // Every entry is looked at before anything is written.
    std::vector<zip_uint64_t> chosen;
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        switch (kindOf(archive.get(), zip_uint64_t(i), name)) {
        case EntryKind::Unsafe:
            refuseRestore(text("백업 파일에 자료 폴더 밖을 가리키는 항목이나 링크가 있습니다."));
        case EntryKind::Plain:
            if (matchesAny(name, patterns) && !names.contains(name)) {
                chosen.push_back(zip_uint64_t(i));
                names << name;
            }
            break;
        case EntryKind::Nested:
            break;
        }
    }
    if (chosen.empty())
        refuseRestore(text("백업 파일에 복구할 자료 파일이 없습니다."));

    const QString unwritable = text("자료 파일을 쓸 수 없습니다. 디스크 공간이 충분한지 확인하시기 바랍니다.");
    const QDir target(folder);
    std::vector<std::unique_ptr<SafeSave::Writer>> files;
    for (size_t i = 0; i < chosen.size(); ++i) {
        auto file = std::make_unique<SafeSave::Writer>(target.filePath(names[qsizetype(i)]), SafeSave::kPrivate);
        if (!file->open())
            refuseRestore(unwritable);
        int zipError = ZIP_ER_OK;
        switch (copyEntry(archive.get(), chosen[i], *file, &zipError)) {
        case CopyFault::Archive:
            refuseRestore(archiveFault(zipError));
        case CopyFault::Target:
            refuseRestore(unwritable);
        case CopyFault::None:
            break;
        }
        files.push_back(std::move(file));
    }
    for (const auto &file : files) {
        if (!file->commit())
            refuseRestore(unwritable);
    }
    return names;
}

void run(int mode, const IniFile &settings)
{
    const QString archivePath = settings.read(kSection, QStringLiteral("ZiptDir"))
                                + settings.read(kSection, QStringLiteral("ZipName"));
    const QStringList masks = masksOf(settings.read(kSection, QStringLiteral("ZipFiles")));
    switch (mode) {
    case BackUp:
        pack(archivePath, masks);
        return;
    case Restore:
        unpack(archivePath, settings.read(kSection, QStringLiteral("ZipsDir")), masks);
        return;
    default:
        throw PlatformError(text("알 수 없는 작업입니다: ") + QString::number(mode));
    }
}

} // namespace zipjob
