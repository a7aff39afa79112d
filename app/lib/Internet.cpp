#include "Internet.h"

#include "SafeSave.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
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
    // Redirects are followed here, not by the network layer: it reads a
    // redirect's body to its end before it follows, and that body may
    // never end.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This timer starts again with every byte; the deadline below does not.
    request.setTransferTimeout(std::max(1, std::min(kStallTimeoutMs, deadlineMs)));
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

// Where a redirect answer points, when it is one to follow: a web address
// that is no less safe than the one asked (never from https to http).
std::optional<QUrl> redirectTarget(const QNetworkReply *reply)
{
    static const QList<int> followed = {301, 302, 303, 307, 308};
    if (!followed.contains(statusOf(reply)))
        return std::nullopt;
    const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    if (location.isEmpty())
        return std::nullopt;
    const std::optional<QUrl> target = webUrl(reply->url().resolved(location).toString());
    if (!target || (reply->url().scheme().toLower() == u"https" && target->scheme().toLower() != u"https"))
        return std::nullopt;
    return target;
}

// Redirects followed at most, one after another.
constexpr int kMaxRedirects = 5;

struct Fetched {
    Download outcome = Download::Failed;
    std::optional<QUrl> redirect; // the address to ask next instead
};

// One request: its answer's body goes to file when the answer is a
// success; any other answer ends the request at its head.
Fetched fetchOnce(QNetworkAccessManager &manager, const QUrl &url, SafeSave::Writer &file, qint64 maxBytes,
                  const QDeadlineTimer &deadline)
{
    const int remainingMs = int(std::max<qint64>(1, deadline.remainingTime()));
    QNetworkReply *reply = manager.get(freshRequest(url, remainingMs));
    reply->setReadBufferSize(kReadBufferBytes);
    Fetched fetched;
    bool refused = false; // the outcome is decided; nothing more is read
    qint64 received = 0;
    const auto refuse = [&](Download why) {
        refused = true;
        fetched.outcome = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (refused || statusOf(reply) == 0)
            return;
        // Only a success answer's body is read: a redirect is followed by
        // a request of its own, and any other answer's body may never end.
        if (!isSuccess(reply)) {
            fetched.redirect = redirectTarget(reply);
            refuse(Download::Failed);
            return;
        }
        // Refused before a byte is read when the server announces too much.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse(Download::TooLarge);
    });
    const auto store = [&] {
        if (refused || !reply->isOpen() || !isSuccess(reply))
            return;
        const QByteArray data = reply->readAll();
        received += data.size();
        if (received > maxBytes)
            refuse(Download::TooLarge);
        else if (!file.write(data))
            refuse(Download::NotSaved);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, store);
    waitFor(reply, remainingMs);
    store();
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    if (!refused && reply->isFinished() && reply->error() == QNetworkReply::NoError && isSuccess(reply))
        fetched.outcome = Download::Fetched;
    reply->deleteLater();
    return fetched;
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
    std::optional<QUrl> url = webUrl(address);
    if (!url)
        return Download::Failed;
    // Written beside the target and put in its place only when complete.
    SafeSave::Writer file(fileName, SafeSave::kPrivate);
    if (!file.open())
        return Download::NotSaved;

    QNetworkAccessManager manager;
    const QDeadlineTimer deadline(deadlineMs);
    Fetched fetched = fetchOnce(manager, *url, file, maxBytes, deadline);
    for (int redirects = 0; fetched.redirect && redirects < kMaxRedirects && !deadline.hasExpired(); ++redirects)
        fetched = fetchOnce(manager, *fetched.redirect, file, maxBytes, deadline);

    if (fetched.outcome != Download::Fetched) {
        file.cancel();
        return fetched.outcome;
    }
    return file.commit() ? Download::Fetched : Download::NotSaved;
}
