#include "AddrCalls.h"

#include "CountedText.h"
#include "Cp949Text.h"
#include "MakerCall.h"

#include <cstdint>

bool ShowPostalLookup(int top, int left, int height)
{
    using PostNmbr = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    return makerCall<PostNmbr>(QStringLiteral("Postrove.so"), "PostNmbr",
                               [&](PostNmbr lookup) { lookup(top, left, height, 454); });
}

void printAddressLabel(int top, int left, const QString &iniFileName)
{
    using DPrtdll = void (*)(std::int32_t, std::int32_t, const char *);
    const CountedText name = CountedText::constant(cp949::encode(iniFileName));
    makerCall<DPrtdll>(QStringLiteral("Prentor.so"), "dPrtdll",
                       [&](DPrtdll print) { print(top, left, name.data()); });
}
