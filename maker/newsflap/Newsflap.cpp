// Newsflap: the web-page window. The page opens in the desktop's browser;
// the window geometry that callers pass is accepted and not used.

#include "ChildProcess.h"
#include "Cp949Text.h"
#include "PlatformError.h"
#include "StandIn.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstdint>
#include <cstring>

namespace {

// Only web pages and local files are handed to the browser; any other
// scheme (javascript:, data:, a custom handler) could make the desktop run
// something the address chose.
bool isOpenableScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"file";
}

void openAddress(const char *address)
{
    const QString text = address ? cp949::decode(QByteArrayView(address, std::strlen(address))).trimmed() : QString();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !isOpenableScheme(scheme))
        throw PlatformError(QString::fromUtf8("이 주소는 열 수 없습니다 (http, https, file 주소만 엽니다)."));
    // The desktop's handler is a program of its own: it must not get the
    // open database.
    ChildProcess::keepOpenFilesFromChildren();
    if (!QDesktopServices::openUrl(url))
        throw PlatformError(QString::fromUtf8("웹 브라우저를 열 수 없습니다."));
}

} // namespace

MAKER_EXPORT void webnote(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width,
                          const char *address)
{
    runExport([&] { openAddress(address); });
}
