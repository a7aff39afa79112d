#include "ZipJob.h"

#include "IniFile.h"
#include "PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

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

QString openErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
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

// Reads one entry whole into its save file; false when the entry cannot be
// read to its end (a damaged archive fails its check sum here).
bool copyEntry(zip_t *archive, zip_uint64_t index, QSaveFile &target, QString *error)
{
    ZipEntry entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        *error = QString::fromLocal8Bit(zip_strerror(archive));
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (read < 0) {
            *error = QString::fromLocal8Bit(zip_file_strerror(entry.get()));
            return false;
        }
        if (read == 0)
            return true;
        if (target.write(buffer.data(), read) != read) {
            *error = target.errorString();
            return false;
        }
    }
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
        throw PlatformError(QString::fromUtf8("백업할 파일이 없습니다.\n") + masks.join(u';'));

    const QString failure = QString::fromUtf8("백업 파일을 만들 수 없습니다.\n") + archivePath + QStringLiteral("\n");
    int code = 0;
    ZipArchive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive)
        throw PlatformError(failure + openErrorText(code));
    for (qsizetype i = 0; i < names.size(); ++i) {
        zip_source_t *source = zip_source_file(archive.get(), QFile::encodeName(paths[i]).constData(), 0, 0);
        if (!source)
            throw PlatformError(failure + QString::fromLocal8Bit(zip_strerror(archive.get())));
        if (zip_file_add(archive.get(), names[i].toUtf8().constData(), source,
                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw PlatformError(failure + QString::fromLocal8Bit(zip_strerror(archive.get())));
        }
    }
    // The archive is written beside its final name and takes it only when whole.
    if (zip_close(archive.get()) < 0)
        throw PlatformError(failure + QString::fromLocal8Bit(zip_strerror(archive.get())));
    archive.release();
    return names;
}

QStringList unpack(const QString &archivePath, const QString &folder, const QStringList &masks)
{
    // An empty folder text would mean the working folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw PlatformError(QString::fromUtf8("복구할 폴더가 없습니다.\n") + folder);

    int code = 0;
    ZipArchive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        throw PlatformError(QString::fromUtf8("백업 파일을 열 수 없습니다.\n") + archivePath + QStringLiteral("\n")
                            + openErrorText(code));
    }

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
            throw PlatformError(QString::fromUtf8("백업 파일에 허용되지 않는 항목이 있어 복구하지 않았습니다.\n")
                                + name);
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
        throw PlatformError(QString::fromUtf8("백업 파일에 복구할 자료 파일이 없습니다.\n") + archivePath);

    const QDir target(folder);
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (size_t i = 0; i < chosen.size(); ++i) {
        auto file = std::make_unique<QSaveFile>(target.filePath(names[qsizetype(i)]));
        QString error;
        if (!file->open(QIODevice::WriteOnly))
            error = file->errorString();
        else
            copyEntry(archive.get(), chosen[i], *file, &error);
        if (!error.isEmpty()) {
            throw PlatformError(QString::fromUtf8("백업 파일의 자료를 복구할 수 없습니다.\n") + file->fileName()
                                + QStringLiteral("\n") + error);
        }
        files.push_back(std::move(file));
    }
    for (const auto &file : files) {
        if (!file->commit()) {
            throw PlatformError(QString::fromUtf8("자료 파일을 바꿀 수 없습니다.\n") + file->fileName()
                                + QStringLiteral("\n") + file->errorString());
        }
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
        throw PlatformError(QString::fromUtf8("알 수 없는 작업입니다: ") + QString::number(mode));
    }
}

} // namespace zipjob
