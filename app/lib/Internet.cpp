#include "Internet.h"

#include "SafeSave.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

// The agent name the reachability test has always announced itself with.
const QByteArray kAgent = QByteArrayLiteral("mInet function by Ilo Marren");

// What the network layer may hold before we take it: it stops reading
// from the server while this much waits, so memory stays bounded however
// fast or long the server sends.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Only web addresses: these calls never read local files or other schemes.
std::optional<QUrl> webUrl(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

QNetworkRequest freshRequest(const QUrl &url, int deadlineMs)
{
    QNetworkRequest request(url);
    // Always from the server, never from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // This timer starts again with every byte; the deadline below does not.
    request.setTransferTimeout(std::min(kStallTimeoutMs, deadlineMs));
    return request;
}

// Runs the thread's events until the reply has finished or the deadline
// has passed; a reply still running then is aborted. The loop can also
// end because the application is quitting; the reply is then abandoned.
void waitFor(QNetworkReply *reply, int deadlineMs)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        deadline.start(deadlineMs);
        loop.exec();
    }
    if (!reply->isFinished())
        reply->abort();
}

// The HTTP status of the answer so far; 0 before one has arrived.
int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(const QNetworkReply *reply)
{
    const int status = statusOf(reply);
    return status >= 200 && status < 300;
}

} // namespace

bool InternetReachable(const QString &address, int deadlineMs)
{
    const std::optional<QUrl> url = webUrl(address);
    if (!url)
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request = freshRequest(*url, deadlineMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, kAgent);
    QNetworkReply *reply = manager.get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    // The address can be opened when the server answers at all: an error
    // page still proves the connection, and the download reports its own
    // failure. The answer's head tells; its body is never read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (statusOf(reply) != 0)
            reply->abort();
    });
    waitFor(reply, deadlineMs);
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    return statusOf(reply) != 0;
}

Download DownloadToFile(const QString &address, const QString &fileName, qint64 maxBytes, int deadlineMs)
{
    const std::optional<QUrl> url = webUrl(address);
    if (!url)
        return Download::Failed;
    // Written beside the target and put in its place only when complete.
    SafeSave::Writer file(fileName, SafeSave::kPrivate);
    if (!file.open())
        return Download::NotSaved;

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(freshRequest(*url, deadlineMs));
    reply->setReadBufferSize(kReadBufferBytes);
    Download refused = Download::Fetched; // until something refuses the download
    qint64 received = 0;
    const auto refuse = [&](Download why) {
        refused = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (refused != Download::Fetched)
            return;
        // An error answer is given up at its head: its body may never end.
        // (A redirect that is followed also passes here.)
        if (statusOf(reply) >= 400) {
            refuse(Download::Failed);
            return;
        }
        // Refused before a byte is read when the server announces too much.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (isSuccess(reply) && length.isValid() && length.toLongLong() > maxBytes)
            refuse(Download::TooLarge);
    });
    const auto store = [&] {
        if (refused != Download::Fetched || !reply->isOpen())
            return;
        const QByteArray data = reply->readAll();
        // The body of an error answer is no archive.
        if (!isSuccess(reply))
            return;
        received += data.size();
        if (received > maxBytes)
            refuse(Download::TooLarge);
        else if (!file.write(data))
            refuse(Download::NotSaved);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, store);
    waitFor(reply, deadlineMs);
    store();
    QObject::disconnect(reply, nullptr, nullptr, nullptr);

    if (refused != Download::Fetched) {
        file.cancel();
        return refused;
    }
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError || !isSuccess(reply)) {
        file.cancel();
        return Download::Failed;
    }
    return file.commit() ? Download::Fetched : Download::NotSaved;
}
