#include "UpdateHandOver.h"

#include "IniFile.h"

#include <QFile>

#include <sodium.h>

const QString handover::kDefaultPublicKey = QStringLiteral("gQ6Xe+KKlr4NcTgjZeA1BerQUbdjNYhyTFi9IlYIFbQ=");

QByteArray updatePublicKey(const QString &iniPath)
{
    const QString text = IniFile(iniPath).read(handover::kKeySection, handover::kKeyName, handover::kDefaultPublicKey);
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

bool verifySignature(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                       reinterpret_cast<const unsigned char *>(data.data()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.data()))
        == 0;
}

bool verifyArchiveFile(const QString &archivePath, const QString &signaturePath, QByteArrayView publicKey)
{
    QFile archive(archivePath);
    QFile signature(signaturePath);
    if (!archive.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly))
        return false;
    // A signature file is 64 bytes; anything longer is no signature.
    const QByteArray sig = signature.read(crypto_sign_BYTES + 1);
    return verifySignature(archive.readAll(), sig, publicKey);
}
