#pragma once
// What the update tests share: a web server on the loopback interface
// answering from a table of pages (some of them misbehaving), zip archives
// made on the spot, a signing key of the test's own, and snapshots of a
// program folder.

#include "UpdateHandOver.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <functional>
#include <memory>

// Answers GET and HEAD from its pages (404 for any other path).
class LocalWebServer : public QObject
{
public:
    enum class Kind {
        Whole,   // the body at once
        Silent,  // takes the request and never answers
        Endless, // a body that never ends, sent as fast as the client takes it
        Trickle, // the head at once, then the body one byte at a time
        TrickleAll, // head and body one byte at a time
    };
    struct Page {
        int status = 200;
        QByteArray body;
        Kind kind = Kind::Whole;
        qint64 announced = -1; // Content-Length sent with an endless body; -1: none
        QByteArray location;   // a Location header, for a redirect
    };

    LocalWebServer() { m_server.listen(QHostAddress::LocalHost, 0); connectServer(); }

    bool isListening() const { return m_server.isListening(); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    void setPage(const QString &path, const QByteArray &body, int status = 200) { m_pages[path] = {status, body, Kind::Whole, -1, {}}; }
    void setSilent(const QString &path) { m_pages[path] = {200, {}, Kind::Silent, -1, {}}; }
    void setEndless(const QString &path, qint64 announced = -1, int status = 200)
    {
        m_pages[path] = {status, {}, Kind::Endless, announced, {}};
    }
    void setTrickle(const QString &path, Kind kind = Kind::Trickle) { m_pages[path] = {200, QByteArray(1000, 'x'), kind, -1, {}}; }
    // A redirect to target (an address), its body endless.
    void setRedirect(const QString &path, const QString &target, int status = 302)
    {
        m_pages[path] = {status, {}, Kind::Endless, -1, target.toLatin1()};
    }

    // An address on this machine where nothing listens.
    static QString closedAddress()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    QStringList requests; // "GET /path"
    QList<QByteArray> userAgents;
    // Runs when a request has arrived, before it is answered.
    std::function<void(const QString &path)> onRequest;
    // Bytes of the body sent per path, and the paths whose client went away
    // before the body ended.
    QMap<QString, qint64> sent;
    QSet<QString> leftEarly;

private:
    void connectServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    static QByteArray head(int status, qint64 length, const QByteArray &location = {})
    {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
        if (length >= 0)
            text += "Content-Length: " + QByteArray::number(length) + "\r\n";
        if (!location.isEmpty())
            text += "Location: " + location + "\r\n";
        return text + "Connection: close\r\n\r\n";
    }

    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        m_pending.remove(socket);
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const QByteArray method = request.value(0);
        const QString path = QString::fromLatin1(request.value(1));
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgents << line.mid(11).trimmed();
        }
        requests << QString::fromLatin1(method) + u' ' + path;
        if (onRequest)
            onRequest(path);

        const Page page = m_pages.value(path, Page{404, "not found", Kind::Whole, -1, {}});
        switch (page.kind) {
        case Kind::Silent:
            return;
        case Kind::Whole:
            socket->write(head(page.status, page.body.size()) + (method == "HEAD" ? QByteArray() : page.body));
            sent[path] += page.body.size();
            socket->disconnectFromHost();
            return;
        case Kind::Endless:
            socket->write(head(page.status, page.announced, page.location));
            sendEndless(socket, path);
            return;
        case Kind::Trickle:
            socket->write(head(page.status, page.body.size()));
            sendTrickle(socket, path, page.body);
            return;
        case Kind::TrickleAll:
            sendTrickle(socket, path, head(page.status, page.body.size()) + page.body);
            return;
        }
    }

    // Keeps a little ahead of the client, so that what was sent tells how
    // much the client took.
    void sendEndless(QTcpSocket *socket, const QString &path)
    {
        const QByteArray block(64 * 1024, 'z');
        const auto more = [this, socket, path, block] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * block.size()) {
                socket->write(block);
                sent[path] += block.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        connect(socket, &QTcpSocket::disconnected, this, [this, path] { leftEarly.insert(path); });
        more();
    }

    void sendTrickle(QTcpSocket *socket, const QString &path, const QByteArray &data)
    {
        auto *timer = new QTimer(socket);
        const auto next = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, path, data, next] {
            if (*next < data.size()) {
                socket->write(data.mid((*next)++, 1));
                sent[path] += 1;
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, path, data, next] {
            if (*next < data.size())
                leftEarly.insert(path);
        });
        timer->start(50);
    }

    QTcpServer m_server;
    QMap<QString, Page> m_pages;
    QMap<QTcpSocket *, QByteArray> m_pending;
};

// One entry of a test archive; a link entry carries its target as data.
struct ZipEntry {
    QString name;
    QByteArray data;
    bool link = false;
};

// A zip archive of the entries, made by the zip library itself so that
// names are stored exactly as given.
inline QByteArray makeZip(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    QList<QByteArray> keep; // the data must live until the archive is written
    for (const ZipEntry &e : entries) {
        keep << e.data;
        zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
        const zip_uint32_t mode = (e.link ? S_IFLNK | 0777 : S_IFREG | 0644);
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(dir.filePath(QStringLiteral("t.zip")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The archive of one entry (made by makeZip) with the entry's size, as its
// local header and the central directory declare it, changed to size;
// the data stay as they are.
inline QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    const auto patch = [&](qsizetype header, qsizetype offset) {
        if (header < 0)
            return;
        for (int i = 0; i < 4; ++i)
            zip[header + offset + i] = char((size >> (8 * i)) & 0xFF);
    };
    patch(zip.indexOf(QByteArray("PK\x03\x04", 4)), 22);
    patch(zip.lastIndexOf(QByteArray("PK\x01\x02", 4)), 24);
    return zip;
}

// A signing key pair of the test's own.
class TestSigner
{
public:
    TestSigner()
    {
        if (sodium_init() >= 0)
            crypto_sign_keypair(m_public, m_secret);
    }
    ~TestSigner() { sodium_memzero(m_secret, sizeof m_secret); }

    QByteArray publicKey() const { return QByteArray(reinterpret_cast<const char *>(m_public), sizeof m_public); }
    QString publicKeyText() const { return QString::fromLatin1(publicKey().toBase64()); }

    QByteArray sign(const QByteArray &data) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<unsigned long long>(data.size()), m_secret);
        return QByteArray(reinterpret_cast<const char *>(signature), sizeof signature);
    }

    // The signature file of a release of archive as version.
    QByteArray signRelease(const QByteArray &archive, const QString &version) const
    {
        const QByteArray hash = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
        return releaseSignatureFile(version, sign(releaseStatement(version, hash)));
    }

private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES] = {};
};

// A release newer than the program under test.
inline const QString kNewerVersion = QStringLiteral("8.2");

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Bytes that no archive compresses.
inline QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : data)
        c = char(generator.generate() & 0xFF);
    return data;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under folder (relative name to the SHA-256 of its bytes, so
// that a failed comparison reads), but those named in leaveOut; hidden
// files count too.
inline QMap<QString, QByteArray> folderSnapshot(const QString &folder, const QStringList &leaveOut = {})
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (!leaveOut.contains(name))
            files[name] = QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
    }
    return files;
}
