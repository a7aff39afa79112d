#include "TrundLib.h"

#include "Cp949Text.h"
#include "Dialogs.h"
#include "PlatformError.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The locale that money and number texts follow, fixed whatever the
// machine's locale is: the sign "\" (shown as the Won sign by Korean
// fonts) before the amount, no currency decimals, "-\1" for negatives.
constexpr QChar kCurrencySign = u'\\';
constexpr QChar kThousandSeparator = u',';
constexpr QChar kDecimalSeparator = u'.';

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

QString trimBoth(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTrimmed(text[from]))
        ++from;
    while (to > from && isTrimmed(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

[[noreturn]] void raiseNotFloat(const QString &text)
{
    throw PlatformError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// A decimal number as written: value = (negative ? -1 : 1) * digits * 10^exponent.
// digits has no leading zeros; it is empty for zero.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    int exponent = 0;
};

// The platform's reading of a number text: blanks around it, an optional
// sign, digits with an optional decimal point, an optional exponent.
bool parseDecimal(QStringView text, Decimal *out)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text[i] == u' ')
        ++i;
    while (end > i && text[end - 1] == u' ')
        --end;
    auto isDigit = [&](qsizetype at) { return at < end && text[at] >= u'0' && text[at] <= u'9'; };

    Decimal d;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        d.negative = text[i++] == u'-';
    QByteArray mantissa;
    int fractionDigits = 0;
    while (isDigit(i))
        mantissa += char(text[i++].unicode());
    if (i < end && text[i] == kDecimalSeparator) {
        ++i;
        while (isDigit(i)) {
            mantissa += char(text[i++].unicode());
            ++fractionDigits;
        }
    }
    if (mantissa.isEmpty())
        return false;
    int exponent = 0;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            negativeExponent = text[i++] == u'-';
        if (!isDigit(i))
            return false;
        while (isDigit(i)) {
            // Saturates: anything this large over- or underflows anyway.
            exponent = qMin(exponent * 10 + (text[i++].unicode() - u'0'), 100000);
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != end)
        return false;

    qsizetype firstNonZero = 0;
    while (firstNonZero < mantissa.size() && mantissa[firstNonZero] == '0')
        ++firstNonZero;
    d.digits = mantissa.mid(firstNonZero);
    d.exponent = exponent - fractionDigits;
    *out = d;
    return true;
}

// The digits of |value| * 10^decimals, rounded half away from zero; "0" for zero.
QByteArray scaledDigits(const Decimal &d, int decimals)
{
    const qsizetype shift = qsizetype(d.exponent) + decimals;
    QByteArray result;
    if (shift >= 0) {
        result = d.digits + QByteArray(shift, '0');
    } else {
        const qsizetype keep = d.digits.size() + shift;
        if (keep >= 0) {
            result = d.digits.left(keep);
            if (keep < d.digits.size() && d.digits[keep] >= '5') {
                qsizetype at = result.size() - 1;
                while (at >= 0 && result[at] == '9')
                    result[at--] = '0';
                if (at >= 0)
                    result[at] = char(result[at] + 1);
                else
                    result.prepend('1');
            }
        }
    }
    qsizetype firstNonZero = 0;
    while (firstNonZero < result.size() && result[firstNonZero] == '0')
        ++firstNonZero;
    result = result.mid(firstNonZero);
    return result.isEmpty() ? QByteArray("0") : result;
}

bool toCurrency(const Decimal &d, Currency *out)
{
    if (d.digits.isEmpty()) {
        *out = 0;
        return true;
    }
    // More than 19 integer digits cannot fit before rounding is even looked at.
    if (qsizetype(d.digits.size()) + d.exponent + 4 > 19)
        return false;
    const QByteArray scaled = scaledDigits(d, 4);
    bool ok = false;
    const qulonglong magnitude = scaled.toULongLong(&ok);
    if (!ok || magnitude > qulonglong(std::numeric_limits<Currency>::max()))
        return false;
    *out = d.negative ? -Currency(magnitude) : Currency(magnitude);
    return true;
}

bool toDouble(const Decimal &d, double *out)
{
    if (d.digits.isEmpty()) {
        *out = 0.0;
        return true;
    }
    const QByteArray text = d.digits + 'e' + QByteArray::number(d.exponent);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no floating point value.
        if (d.digits.size() + d.exponent > 0)
            return false;
        value = 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    *out = d.negative ? -value : value;
    return true;
}

double readFloat(const QString &text)
{
    Decimal d;
    double value = 0.0;
    if (!parseDecimal(text, &d) || !toDouble(d, &value))
        raiseNotFloat(text);
    return value;
}

Currency readCurrency(const QString &text)
{
    Decimal d;
    Currency value = 0;
    if (!parseDecimal(text, &d) || !toCurrency(d, &value))
        raiseNotFloat(text);
    return value;
}

// A double as its 18 significant decimal digits, as the platform formats it.
Decimal decimalOf(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17e", value);
    Decimal d;
    parseDecimal(QString::fromLatin1(buffer), &d);
    return d;
}

QString groupThousands(const QByteArray &digits)
{
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += kThousandSeparator;
        result += QChar(digits[i]);
    }
    return result;
}

qulonglong magnitudeOf(Currency value)
{
    return value < 0 ? qulonglong(-(value + 1)) + 1 : qulonglong(value);
}

// "%m": currency sign, thousands, no decimals (rounded half away from zero).
QString moneyText(Currency value)
{
    const qulonglong units = (magnitudeOf(value) + 5000) / 10000;
    const bool negative = value < 0 && units != 0;
    return (negative ? QStringLiteral("-") : QString()) + kCurrencySign
        + groupThousands(QByteArray::number(units));
}

// "%n": thousands and exactly two decimals.
QString numberText(double value)
{
    QByteArray hundredths = scaledDigits(decimalOf(value), 2);
    const bool negative = value < 0 && hundredths != "0";
    if (hundredths.size() < 3)
        hundredths = QByteArray(3 - hundredths.size(), '0') + hundredths;
    const QByteArray units = hundredths.left(hundredths.size() - 2);
    return (negative ? QStringLiteral("-") : QString()) + groupThousands(units) + kDecimalSeparator
        + QString::fromLatin1(hundredths.right(2));
}

// The value as plain decimal text: no thousands, up to four decimals.
QString plainText(Currency value)
{
    const qulonglong magnitude = magnitudeOf(value);
    QString text = QString::number(magnitude / 10000);
    QString decimals = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QChar(u'0'));
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    if (!decimals.isEmpty())
        text += kDecimalSeparator + decimals;
    return value < 0 ? u'-' + text : text;
}

// A text trimmed, or "0" when it is empty or does not fit the width.
QString fittingNumberText(const QString &text, int width)
{
    const QString s = trimBoth(text);
    return s.isEmpty() || cp949::width(s) > width ? QStringLiteral("0") : s;
}

// The last bytes of a text, up to count, never splitting a character.
QString rightBytes(const QString &text, int count)
{
    qsizetype from = text.size();
    int bytes = 0;
    while (from > 0) {
        qsizetype start = from - 1;
        if (text[start].isLowSurrogate() && start > 0 && text[start - 1].isHighSurrogate())
            --start;
        const int w = cp949::width(QStringView(text).mid(start, from - start));
        if (bytes + w > count)
            break;
        bytes += w;
        from = start;
    }
    return text.mid(from);
}

// The number part of a telephone text: the last four bytes after a hyphen,
// right-aligned in 9.
QString phoneNumberPart(const QString &rest)
{
    const QString tail = rightBytes(rest, 4);
    const QString head = rest.left(rest.size() - tail.size());
    return PadLeft(head + u'-' + tail, 9, u' ');
}

// The part of a telephone text after its area, without hyphens.
QString phoneRest(const QString &digits, qsizetype separatorAt)
{
    if (separatorAt >= digits.size())
        return {};
    QString rest = trimBoth(digits.mid(separatorAt));
    rest.remove(u'-');
    return rest;
}

} // namespace

namespace {

[[noreturn]] void currencyOverflow()
{
    throw PlatformError(QStringLiteral("Floating point overflow"));
}

} // namespace

Currency ToCurrency(double amount)
{
    if (std::isnan(amount))
        throw PlatformError(QStringLiteral("Invalid floating point operation"));
    const double scaled = std::round(amount * 10000.0);
    // 2^63 is exactly representable; everything from it on does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(scaled < limit && scaled >= -limit))
        currencyOverflow();
    return Currency(scaled);
}

Currency AddCurrency(Currency a, Currency b)
{
    Currency sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        currencyOverflow();
    return sum;
}

Currency SubtractCurrency(Currency a, Currency b)
{
    Currency difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        currencyOverflow();
    return difference;
}

double CurrencyToDouble(Currency value)
{
    return double(value) / 10000.0;
}

QString PadLeft(const QString &text, int width, QChar ch)
{
    return cp949::padLeft(text, width, ch);
}

QString StringOfCharB(QChar ch, int count)
{
    if (ch.isNull() || count <= 0)
        return {};
    return QString(count, ch);
}

QString RepeatChar(QChar ch, int count)
{
    return StringOfCharB(ch, count);
}

QString AlignRight(QChar ch, const QString &text, int width)
{
    return cp949::padLeft(trimBoth(text), width, ch);
}

QString AlignLeft(QChar ch, const QString &text, int width)
{
    return cp949::padRight(trimBoth(text), width, ch);
}

QString CenterText(const QString &text, int width)
{
    const int length = cp949::width(text);
    return AlignRight(u' ', text, length + (width - length) / 2);
}

QString RemoveChar(QChar ch, const QString &text)
{
    QString result = trimBoth(text);
    result.remove(ch);
    return result;
}

QString RemoveSpaces(const QString &text)
{
    QString result = text;
    result.remove(u' ');
    return result;
}

QString TrimLeftStr(const QString &text)
{
    qsizetype from = 0;
    while (from < text.size() && isTrimmed(text[from]))
        ++from;
    return text.mid(from);
}

QString TrimRightStr(const QString &text)
{
    qsizetype to = text.size();
    while (to > 0 && isTrimmed(text[to - 1]))
        --to;
    return text.left(to);
}

QString CopyUntil(int start, QChar sep, const QString &text)
{
    const QString from = cp949::mid(text, start);
    const qsizetype at = from.indexOf(sep);
    return at < 0 ? from : from.left(at);
}

QString FormatMoneyText(int dropSign, const QString &text, int width)
{
    QString result = moneyText(readCurrency(fittingNumberText(text, width)));
    if (dropSign == 1) {
        const qsizetype sign = result.indexOf(kCurrencySign);
        if (sign >= 0)
            result.remove(sign, 1);
    }
    return AlignRight(u' ', result, width);
}

QString FormatMoney(int width, Currency value)
{
    return FormatMoneyText(1, plainText(value), width);
}

QString FormatNumberText(int mode, const QString &text, int width)
{
    QString result = AlignRight(u' ', numberText(readFloat(fittingNumberText(text, width))), width);
    // The decimals are cut from the end, so a number wider than the width
    // keeps all its whole digits.
    switch (mode) {
    case 1: result.chop(3); break; // the decimal separator and both decimals
    case 3: result.chop(1); break; // the second decimal
    default: break;                // 2 and any other mode: two decimals
    }
    return result;
}

QString FormatNumber(int mode, int width, Currency value)
{
    return FormatNumberText(mode, plainText(value), width);
}

QString PhoneDashToParen(int areaWidth, const QString &text)
{
    const QString d = RemoveSpaces(text);
    qsizetype hyphen = d.indexOf(u'-');
    if (hyphen < 0)
        hyphen = d.size();
    const QString area = PadLeft(d.left(hyphen), areaWidth, u' ');
    const QString rest = phoneRest(d, hyphen);
    if (rest.isEmpty())
        return area;
    return u'(' + area + u')' + phoneNumberPart(rest);
}

QString PhoneParenToDash(const QString &text)
{
    const QString d = RemoveSpaces(text);
    qsizetype paren = d.indexOf(u')');
    if (paren < 0)
        paren = d.size();
    // Only an opening parenthesis is skipped: a number stored without one
    // keeps its first digit.
    const qsizetype areaStart = d.startsWith(u'(') ? 1 : 0;
    const QString area = PadLeft(d.mid(areaStart, paren - areaStart), 3, u' ');
    const QString rest = phoneRest(d, paren + 1);
    if (rest.isEmpty())
        return area;
    return area + u'-' + phoneNumberPart(rest);
}

bool IsDateText(QChar sep, const QString &text)
{
    QString rest = text;
    rest.remove(sep);
    rest.remove(u' ');
    const int bytes = cp949::width(rest);
    return bytes == 8 || bytes == 0;
}

bool IsDateRange(QChar sep, const QString &from, const QString &to)
{
    if (!IsDateText(sep, from) || !IsDateText(sep, to))
        return false;
    // 19,900,000 is 1990.00.00 read as a number: anything up to it is no date.
    auto dateNumber = [sep](const QString &text) {
        QString digits = text;
        digits.remove(sep);
        const double value = readFloat(digits);
        return value > 19900000.0 ? value : 0.0;
    };
    const double first = dateNumber(from);
    const double last = dateNumber(to);
    return first != 0.0 && last != 0.0 && last - first >= 0.0;
}

bool IsWow64()
{
    bool ok = false;
    const bool wow64 = PlatformInfo::isWow64Process(&ok);
    if (!ok)
        throw PlatformError(QStringLiteral("IsWow64: bad process handle"));
    return wow64;
}

int WinVersionCodeOf(const OsVersionRecord &r)
{
    // Only the second character of the service-pack text tells the
    // second editions apart.
    const QChar edition = r.servicePack.size() >= 2 ? r.servicePack[1] : QChar();
    switch (r.platformId) {
    case 0:
        return 1;
    case 1:
        switch (r.minorVersion) {
        case 0: return edition == u'B' ? 4 : 3;
        case 10: return edition == u'A' ? 6 : 5;
        case 90: return r.buildNumber == 73010104 ? 7 : 0;
        default: return 2;
        }
    case 2:
        switch (r.majorVersion) {
        case 3: return 9;
        case 4: return 10;
        case 5:
            switch (r.minorVersion) {
            case 0: return 11;
            case 1: return 12;
            case 2: return 13;
            default: return 8;
            }
        case 6:
            switch (r.minorVersion) {
            case 0: return 14;
            case 1: return 15;
            default: return 0;
            }
        default:
            return 0;
        }
    default:
        return 0;
    }
}

int WinVersionCode()
{
    return WinVersionCodeOf(PlatformInfo::versionRecord());
}

bool IsVistaOr7()
{
    const int code = WinVersionCode();
    return code == 14 || code == 15;
}

void ShowInfo(const QString &text)
{
    dialogs().show({text, QStringLiteral("Information"), MessageIcon::Information, MessageButtons::Ok});
}

bool AskYesNo(const QString &question)
{
    return dialogs().show({question, QStringLiteral("Confirm"), MessageIcon::Question, MessageButtons::YesNo})
        == MessageAnswer::Yes;
}
