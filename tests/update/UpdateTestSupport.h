#pragma once
// What the update tests share: a web server on the loopback interface
// answering from a table of pages, zip archives made on the spot, and a
// signing key of the test's own.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <functional>

// Answers GET and HEAD from its pages (404 for any other path). A page
// marked silent takes the request and never answers.
class LocalWebServer : public QObject
{
public:
    struct Page {
        int status = 200;
        QByteArray body;
        bool silent = false;
    };

    LocalWebServer() { m_server.listen(QHostAddress::LocalHost, 0); connectServer(); }

    bool isListening() const { return m_server.isListening(); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    void setPage(const QString &path, const QByteArray &body, int status = 200) { m_pages[path] = {status, body, false}; }
    void setSilent(const QString &path) { m_pages[path] = {200, {}, true}; }

    // An address on this machine where nothing listens.
    static QString closedAddress()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    QStringList requests;        // "GET /path"
    QList<QByteArray> userAgents;
    // Runs when a request has arrived, before it is answered.
    std::function<void(const QString &path)> onRequest;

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

        const Page page = m_pages.value(path, Page{404, "not found", false});
        if (page.silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(page.status) + " X\r\nContent-Length: "
            + QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (method != "HEAD")
            answer += page.body;
        socket->write(answer);
        socket->disconnectFromHost();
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

private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES] = {};
};

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
