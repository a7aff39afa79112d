#pragma once
// What the program hands over to the updater UpDate: the registry values
// and the "ZipList" keys it writes before the download, the archive and
// its signature in the program folder, and the check of that signature.
//
// Every update archive carries a detached Ed25519 signature (64 bytes,
// raw) of the whole archive at its address + ".sig". The archive is used
// only when the signature verifies against the public key of the settings
// file: the program checks it before it hands over, and the updater again
// before it unpacks.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace handover {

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
// The updater program in the program folder.
inline const QString kUpdaterName = QStringLiteral("UpDate");

// Where the public key lives in the settings file: the 32 key bytes in
// base64. While the setting is absent the key that ships with the program
// is used.
inline const QString kKeySection = QStringLiteral("Update");
inline const QString kKeyName = QStringLiteral("PublicKey");
extern const QString kDefaultPublicKey;

} // namespace handover

// The public key of the settings file at iniPath; empty when the setting
// is no base64 text of 32 bytes (and then nothing verifies).
QByteArray updatePublicKey(const QString &iniPath);

// True when signature is a valid signature of data by publicKey.
bool verifySignature(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey);

// The archive file checked against its signature file; false when either
// cannot be read.
bool verifyArchiveFile(const QString &archivePath, const QString &signaturePath, QByteArrayView publicKey);
