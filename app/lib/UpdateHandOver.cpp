/*
 * Checks an update release before the program hands over to its updater, and carries the updater's
 * answer back afterwards. A release is an archive plus a two-line signature file.
 * readSignatureFile parses that file, and checkUpdateArchive hashes the archive in pieces,
 * rebuilds releaseStatement from the signed version and the hash, and verifies it with libsodium
 * against the key from updatePublicKey. Only then does it compare versions through isNewerVersion.
 * refusalText turns the verdict into the user's message, and leaveUpdateResult and
 * takeUpdateResult pass one result text through a file in the program folder.
 */
#include "UpdateHandOver.h"

#include "ChildProcess.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "SafeSave.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <sodium.h>
#include <unistd.h>

#include <optional>

const QString handover::kDefaultPublicKey = QStringLiteral("gQ6Xe+KKlr4NcTgjZeA1BerQUbdjNYhyTFi9IlYIFbQ=");

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
// Room for a sentence or two; anything longer is not the updater's.
constexpr qint64 kMaxResultBytes = 4096;

// Accepts one to four dot-separated parts of 1 to 9 digits, so every part fits a qint64 and
// toLongLong cannot fail. "8.10.1" gives [8, 10, 1]; "8.", "v8" and "" give nullopt.
std::optional<QList<qint64>> versionParts(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    if (!pattern.match(version).hasMatch())
        return std::nullopt;
    QList<qint64> parts;
    for (const QString &part : version.split(u'.'))
        parts << part.toLongLong();
    return parts;
}

struct SignatureFile {
    QString version;
    QByteArray signature;
};

// "version <v>" and "signature <base64>", each on its own line.
std::optional<SignatureFile> readSignatureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads one byte past the limit, so a file longer than kMaxSignatureBytes is rejected instead
    // of being parsed cut short.
    const QByteArray text = file.read(handover::kMaxSignatureBytes + 1);
    if (text.size() > handover::kMaxSignatureBytes)
        return std::nullopt;
    // Trimming first drops a final newline, so exactly two lines must remain. A blank line between
    // them, or a third line, rejects the file; the per-line trimmed() also removes a trailing
    // '\r'.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.size() != 2)
        return std::nullopt;
    const QByteArray versionLine = lines[0].trimmed();
    const QByteArray signatureLine = lines[1].trimmed();
    if (!versionLine.startsWith("version ") || !signatureLine.startsWith("signature "))
        return std::nullopt;
    // mid(8) and mid(10) skip the "version " and "signature " prefixes checked just above.
    const QString version = QString::fromLatin1(versionLine.mid(8).trimmed());
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureLine.mid(10).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The version must pass versionParts, and the signature must decode to exactly
    // crypto_sign_BYTES (64) bytes.
    if (!versionParts(version) || !decoded || decoded.decoded.size() != crypto_sign_BYTES)
        return std::nullopt;
    return SignatureFile{version, decoded.decoded};
}

} // namespace

QByteArray updatePublicKey(const QString &iniPath, const QString &shippedKey)
{
    // The shipped key is only the default for a missing setting; a present but unusable setting
    // returns empty below rather than falling back.
    const QString text = IniFile(iniPath).read(handover::kKeySection, handover::kKeyName, shippedKey);
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

qint64 updateArchiveLimit(const QString &iniPath)
{
    bool ok = false;
    const qint64 megabytes =
        IniFile(iniPath).read(handover::kKeySection, handover::kMaxArchiveKey).trimmed().toLongLong(&ok);
    // Up to a terabyte; anything else is a slip of the pen.
    if (!ok || megabytes <= 0 || megabytes > 1024 * 1024)
        return handover::kDefaultMaxArchiveMB * kMegabyte;
    return megabytes * kMegabyte;
}

bool verifySignature(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // libsodium must be initialised before use; later calls return 1 and pass this test.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                       reinterpret_cast<const unsigned char *>(data.data()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.data()))
        == 0;
}

bool isNewerVersion(const QString &candidate, const QString &installed)
{
    std::optional<QList<qint64>> a = versionParts(candidate);
    std::optional<QList<qint64>> b = versionParts(installed);
    if (!a || !b)
        return false;
    // Shorter lists are padded with zeros, then compared part by part. "8.2" against "8.1.5" is
    // [8,2,0] > [8,1,5]: newer. "8.1" against "8.1.0" is equal: not newer.
    while (a->size() < b->size())
        a->append(0);
    while (b->size() < a->size())
        b->append(0);
    return *a > *b;
}

QByteArray releaseStatement(const QString &version, QByteArrayView archiveSha256)
{
    // The version enters as the signature file spells it, so "8.2" and "8.2.0" sign different
    // statements; toHex writes the hash in lowercase.
    return "Pelvaro update\nversion " + version.toLatin1() + "\nsha256 " + archiveSha256.toByteArray().toHex()
        + '\n';
}

QByteArray releaseSignatureFile(const QString &version, QByteArrayView signature)
{
    return "version " + version.toLatin1() + "\nsignature " + signature.toByteArray().toBase64() + '\n';
}

// Needs neither key nor archive: Accepted here only means the release is worth fetching.
ArchiveCheck checkReleaseVersion(const QString &signaturePath, const QString &installedVersion)
{
    ArchiveCheck check;
    check.installed = installedVersion;
    const std::optional<SignatureFile> signature = readSignatureFile(signaturePath);
    if (!signature) {
        check.verdict = ArchiveVerdict::BadSignature;
        return check;
    }
    check.version = signature->version;
    check.verdict = isNewerVersion(signature->version, installedVersion) ? ArchiveVerdict::Accepted
                                                                         : ArchiveVerdict::NotNewer;
    return check;
}

ArchiveCheck checkUpdateArchive(QIODevice &archive, const QString &signaturePath, QByteArrayView publicKey,
                                qint64 maxBytes, const QString &installedVersion)
{
    ArchiveCheck check;
    check.installed = installedVersion;
    // The size check before reading works only on devices with a known size; sequential ones are
    // stopped by the running total below.
    if (!archive.isSequential() && archive.size() > maxBytes) {
        check.verdict = ArchiveVerdict::TooLarge;
        return check;
    }
    const std::optional<SignatureFile> signature = readSignatureFile(signaturePath);
    if (!signature) {
        check.verdict = ArchiveVerdict::BadSignature;
        return check;
    }
    check.version = signature->version;

    // Read in pieces: the archive is never held whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // A negative read is an error and zero is the end. The total is tested before hashing, so
        // reading stops at the first chunk that crosses maxBytes.
        const qint64 read = archive.read(buffer.data(), buffer.size());
        if (read < 0) {
            check.verdict = ArchiveVerdict::Unreadable;
            return check;
        }
        if (read == 0)
            break;
        total += read;
        if (total > maxBytes) {
            check.verdict = ArchiveVerdict::TooLarge;
            return check;
        }
        hash.addData(QByteArrayView(buffer.constData(), read));
    }

    // The signature is tested before the version, so an archive that does not verify reports
    // BadSignature even when its claimed version is old.
    if (!verifySignature(releaseStatement(signature->version, hash.result()), signature->signature, publicKey))
        check.verdict = ArchiveVerdict::BadSignature;
    else if (!isNewerVersion(signature->version, installedVersion))
        check.verdict = ArchiveVerdict::NotNewer;
    else
        check.verdict = ArchiveVerdict::Accepted;
    return check;
}

ArchiveCheck checkUpdateArchive(const QString &archivePath, const QString &signaturePath,
                                QByteArrayView publicKey, qint64 maxBytes, const QString &installedVersion)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return ArchiveCheck{ArchiveVerdict::Unreadable, {}, installedVersion};
    return checkUpdateArchive(archive, signaturePath, publicKey, maxBytes, installedVersion);
}

QString refusalText(const ArchiveCheck &check, qint64 maxBytes)
{
    switch (check.verdict) {
    case ArchiveVerdict::Accepted:
        return {};
    case ArchiveVerdict::TooLarge:
        // Integer division: a limit of 262,144,000 bytes shows as 250.
        return QStringLiteral("업그레이드 파일이 허용된 크기(%1MB)보다 커서 패치하지 않습니다.")
            .arg(maxBytes / kMegabyte);
    case ArchiveVerdict::Unreadable:
        return QStringLiteral("업그레이드 파일을 저장하거나 읽을 수 없어 패치하지 않습니다.");
    case ArchiveVerdict::BadSignature:
        return QStringLiteral("받은 업그레이드 파일의 서명을 확인할 수 없어 패치하지 않습니다.");
    case ArchiveVerdict::NotNewer:
        return QStringLiteral("받은 업그레이드 파일(버전 %1)이 지금 프로그램(버전 %2)보다 새롭지 않아 패치하지 않습니다.")
            .arg(check.version, check.installed);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

bool startUpdater()
{
    // Passes this process's id after kWaitForOption, so the updater waits for it to end; it runs
    // in the program folder.
    return ChildProcess::startDetached(programFile(handover::kUpdaterName),
                                       {handover::kWaitForOption, QString::number(::getpid())}, programFolder());
}

bool leaveUpdateResult(const QString &folder, const QString &text)
{
    // The file name is appended directly, so folder must end with a separator.
    return SafeSave::writeWhole(folder + handover::kResultFileName, text.toUtf8(), SafeSave::kPrivate);
}

QString takeUpdateResult(const QString &folder)
{
    QFile file(folder + handover::kResultFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most kMaxResultBytes (4096) bytes are kept.
    const QByteArray text = file.read(kMaxResultBytes);
    file.close();
    // What cannot be removed would be shown at every start.
    if (!file.remove())
        return {};
    return QString::fromUtf8(text).trimmed();
}
