#pragma once
// What the program hands over to the updater UpDate: the registry values
// and the "ZipList" keys it writes before the download, the archive and
// its signature in the program folder, the check of both, and the result
// UpDate leaves for the restarted program.
//
// A release is the archive and a signature file beside it (its address +
// ".sig"), two text lines:
//     version 8.2
//     signature <base64 of a 64-byte Ed25519 signature>
// The signature covers the release statement: the program's name, the
// release's version and the SHA-256 of the archive (releaseStatement()),
// so neither the archive nor the version can change without breaking it.
// An archive is used only when the signature verifies against the public
// key of the settings file and its version is newer than the running
// program's: the program checks it before it hands over, and the updater
// again before it unpacks.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace handover {

// The release this program is; an update must carry a newer one.
inline const QString kProgramVersion = QStringLiteral("8.1");

// Registry key and values the updater reads.
inline const QString kRegistryKey = QStringLiteral("\\SOFTWARE\\Trundelby\\ZipList");
inline const QString kIniFileValue = QStringLiteral("fInifile"); // settings file, a bare name
inline const QString kExeFileValue = QStringLiteral("exefile");  // the program, a full path

// Settings file, section and keys.
inline const QString kIniFileName = QStringLiteral("Pelvaro.ini");
inline const QString kZipSection = QStringLiteral("ZipList");
inline const QString kZipNameKey = QStringLiteral("ZipName");
inline const QString kExeNameKey = QStringLiteral("ExeName");
inline const QString kTempdayKey = QStringLiteral("Tempday");

// The program's file name and the archive's, in the program folder.
inline const QString kProgramName = QStringLiteral("Pelvaro");
inline const QString kArchiveName = QStringLiteral("Pelvaro.zip");
inline const QString kSignatureSuffix = QStringLiteral(".sig");
// The updater program in the program folder, and its option naming the
// process that handed over (it waits for that process to end).
inline const QString kUpdaterName = QStringLiteral("UpDate");
inline const QString kWaitForOption = QStringLiteral("--wait-for");
// What the updater leaves for the restarted program (UTF-8 text).
inline const QString kResultFileName = QStringLiteral("UpDate.result");

// Section "Update" of the settings file: the public key (the 32 key bytes
// in base64; while the setting is absent the key that ships with the
// program is used) and the largest archive accepted, in megabytes.
inline const QString kKeySection = QStringLiteral("Update");
inline const QString kKeyName = QStringLiteral("PublicKey");
inline const QString kMaxArchiveKey = QStringLiteral("MaxArchiveMB");
inline constexpr qint64 kDefaultMaxArchiveMB = 100;
extern const QString kDefaultPublicKey;

// A signature file is never larger than this.
inline constexpr qint64 kMaxSignatureBytes = 256;

} // namespace handover

// The public key of the settings file at iniPath, or shippedKey (base64)
// while the setting is absent; empty when the setting is there but no
// base64 text of 32 bytes: then nothing verifies, and the shipped key is
// never taken instead.
QByteArray updatePublicKey(const QString &iniPath, const QString &shippedKey = handover::kDefaultPublicKey);

// The largest archive accepted, in bytes, from the settings file at
// iniPath; the default for a missing or unusable value.
qint64 updateArchiveLimit(const QString &iniPath);

// True when signature is a valid signature of data by publicKey.
bool verifySignature(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey);

// Release versions are numbers separated by dots ("8.2", "8.10.1"); a
// missing part counts as 0. False when either is no version.
bool isNewerVersion(const QString &candidate, const QString &installed);

// The bytes a release's signature covers.
QByteArray releaseStatement(const QString &version, QByteArrayView archiveSha256);

// The text of a signature file.
QByteArray releaseSignatureFile(const QString &version, QByteArrayView signature);

enum class ArchiveVerdict {
    Accepted,
    TooLarge,
    Unreadable,   // the archive or its signature could not be saved or read
    BadSignature, // missing, malformed, or not by the key
    NotNewer,
};

struct ArchiveCheck {
    ArchiveVerdict verdict = ArchiveVerdict::Unreadable;
    QString version;   // the release's, once the signature file could be read
    QString installed; // what it was compared with
};

// What the signature file at signaturePath says before the archive is
// fetched: its version is newer than installedVersion (Accepted: worth
// fetching; nothing is verified yet), not newer, or the file is malformed
// (BadSignature).
ArchiveCheck checkReleaseVersion(const QString &signaturePath, const QString &installedVersion);

// Checks the archive read from archive (open for reading; read from the
// start) against the signature file at signaturePath.
ArchiveCheck checkUpdateArchive(QIODevice &archive, const QString &signaturePath, QByteArrayView publicKey,
                                qint64 maxBytes, const QString &installedVersion);
ArchiveCheck checkUpdateArchive(const QString &archivePath, const QString &signaturePath,
                                QByteArrayView publicKey, qint64 maxBytes, const QString &installedVersion);

// Why an archive is not used, for the user.
QString refusalText(const ArchiveCheck &check, qint64 maxBytes);

// Starts the updater of the program folder, without this program's open
// files, to wait for this process to end.
bool startUpdater();

// The updater's result for the restarted program. leaveUpdateResult
// writes it whole or not at all; takeUpdateResult answers it once: it is
// removed as it is read (empty when there is none).
bool leaveUpdateResult(const QString &folder, const QString &text);
QString takeUpdateResult(const QString &folder);
