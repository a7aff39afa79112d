#include "MakerCall.h"

#include "Cp949Text.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "TrundLib.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace makercall {

void reportLoadFailure(const QString &fileName)
{
    beeper().beep(750, 25);
    ShowInfo(fileName + QStringLiteral(" 파일에 문제가 있거나 Dll 파일을 찾을 수 없습니다"));
}

void reportMissingExport()
{
    // The number the program has always shown for a library without the
    // export (the system's "procedure not found").
    showPlainMessage(QString::number(127));
}

} // namespace makercall

QString webHost()
{
    return IniFile(programFile(QStringLiteral("Pelvaro.ini")))
        .read(QStringLiteral("Web"), QStringLiteral("Host"), QStringLiteral("http://www.trundelby.co.kr"));
}

void ShowWebHelp(const QString &pageName)
{
    using Webnote = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char *);
    const QByteArray address = cp949::encode(webHost() + QStringLiteral("/help/pelvaro/") + pageName);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // The help window stands at the right edge, 557 wide, from the top of the
    // screen to 10 pixels above its bottom.
    makerCall<Webnote>(QStringLiteral("Newsflap.so"), "webnote", [&](Webnote webnote) {
        webnote(0, area.width() - 560, area.height() - 10, 557, address.constData());
    });
}

bool ShowSpecialChars()
{
    using SpecialChr = void (*)();
    return makerCall<SpecialChr>(QStringLiteral("Glyphbin.so"), "SpecialChr", [](SpecialChr run) { run(); });
}

void ShowCalculator()
{
    using DCalculate = void (*)();
    makerCall<DCalculate>(QStringLiteral("Calcwedge.so"), "dCalculate", [](DCalculate run) { run(); });
}

void RunZip(int mode, const QString &iniFileName)
{
    using DZipdll = void (*)(std::int32_t, const char *);
    const QByteArray name = cp949::encode(iniFileName);
    makerCall<DZipdll>(QStringLiteral("TrundZip.so"), "dZipdll", [&](DZipdll zip) { zip(mode, name.constData()); });
}
