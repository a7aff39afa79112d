#include "Internet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <optional>

namespace {

// The agent name the reachability test has always announced itself with.
const QByteArray kAgent = QByteArrayLiteral("mInet function by Ilo Marren");

// Only web addresses: these calls never read local files or other schemes.
std::optional<QUrl> webUrl(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

QNetworkRequest freshRequest(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    // Always from the server, never from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs);
    return request;
}

// Runs the thread's events until the reply has finished. The loop can also
// end because the application is quitting; the reply is then abandoned.
void waitFor(QNetworkReply *reply)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!reply->isFinished())
        reply->abort();
}

bool succeeded(const QNetworkReply *reply)
{
    return reply->isFinished() && reply->error() == QNetworkReply::NoError;
}

} // namespace

bool InternetReachable(const QString &address, int timeoutMs)
{
    const std::optional<QUrl> url = webUrl(address);
    if (!url)
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request = freshRequest(*url, timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, kAgent);
    QNetworkReply *reply = manager.get(request);
    waitFor(reply);
    // The address can be opened when the server answers at all: an error page
    // still proves the connection, and the download reports its own failure.
    return reply->isFinished() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

bool DownloadToFile(const QString &address, const QString &fileName, int timeoutMs)
{
    const std::optional<QUrl> url = webUrl(address);
    if (!url)
        return false;
    // Written beside the target and put in its place only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(freshRequest(*url, timeoutMs));
    bool writeFailed = false;
    const auto store = [&] {
        if (!reply->isOpen())
            return;
        const QByteArray data = reply->readAll();
        if (!writeFailed && file.write(data) != data.size()) {
            writeFailed = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, store);
    waitFor(reply);
    store();

    if (!succeeded(reply) || writeFailed) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
