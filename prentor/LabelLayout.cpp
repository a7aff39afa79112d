#include "LabelLayout.h"

#include "Cp949Text.h"
#include "PlatformError.h"
#include "TrundLib.h"

#include <limits>

namespace label {

namespace {

// The report's own margin on every side, 10 mm.
constexpr int kMargin = 100;

// Where the parts stand inside the band.
constexpr QRectF kBand {0.0, 0.0, 1899.7, 320.1};
constexpr QRectF kOutline {2.6, 2.6, 939.3, 317.5};
constexpr QRectF kAddress {10.6, 34.4, 910.2, 100.5};
constexpr QRectF kNameLine {10.6, 140.2, 910.2, 50.3};
constexpr QRectF kPostCode {301.6, 222.3, 291.0, 66.1};

// The byte after which a blank may go in.
constexpr int kBreakByte = 41;

// The smallest shift one way: the label's near edge on the paper's edge.
constexpr int lowestShift(double labelStart)
{
    return -int(kMargin + labelStart);
}

// The largest shift one way: the label's far edge on the paper's edge.
constexpr int highestShift(double paper, double labelEnd)
{
    return int(paper - kMargin - labelEnd);
}

// A text of optional blanks, an optional sign and digits only.
bool isWholeNumber(const QString &text, bool *negative, qsizetype *digitsFrom)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    *negative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    *digitsFrom = at;
    if (at == text.size())
        return false;
    for (; at < text.size(); ++at) {
        if (text[at] < u'0' || text[at] > u'9')
            return false;
    }
    return true;
}

} // namespace

ShiftLimits leftShiftLimits()
{
    return {lowestShift(kOutline.left()), highestShift(kPaperSize.width(), kOutline.right()), "Left"};
}

ShiftLimits topShiftLimits()
{
    return {lowestShift(kOutline.top()), highestShift(kPaperSize.height(), kOutline.bottom()), "Top"};
}

int shiftOnPage(const QString &text, const ShiftLimits &limits)
{
    const int value = shiftValue(text);
    if (value < limits.lowest || value > limits.highest) {
        throw PlatformError(QString::fromUtf8("여백의 %1 값은 %2부터 %3까지 입력할 수 있습니다.\n"
                                              "그 밖의 값으로는 라벨이 용지 밖에 인쇄됩니다.")
                                .arg(QString::fromUtf8(limits.name))
                                .arg(limits.lowest)
                                .arg(limits.highest));
    }
    return value;
}

QString limitedShiftText(const QString &text, const ShiftLimits &limits)
{
    bool negative = false;
    qsizetype digitsFrom = 0;
    if (!isWholeNumber(text, &negative, &digitsFrom))
        return text;
    // Leading zeros aside, ten digits or more are beyond every limit.
    QStringView digits = QStringView(text).mid(digitsFrom);
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    const qint64 magnitude = digits.size() > 9 ? std::numeric_limits<qint64>::max() : digits.toLongLong();
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < limits.lowest)
        return QString::number(limits.lowest);
    if (value > limits.highest)
        return QString::number(limits.highest);
    return text;
}

Margins marginsFor(int leftShift, int topShift)
{
    return {kMargin + leftShift, kMargin + topShift, kMargin - leftShift, kMargin - topShift};
}

Layout layoutFor(int leftShift, int topShift)
{
    Layout layout;
    layout.margins = marginsFor(leftShift, topShift);
    const QPointF corner(layout.margins.left, layout.margins.top);
    layout.band = kBand.translated(corner);
    layout.outline = kOutline.translated(corner);
    layout.address = kAddress.translated(corner);
    layout.nameLine = kNameLine.translated(corner);
    layout.postCode = kPostCode.translated(corner);
    return layout;
}

int shiftValue(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    const qsizetype digitsFrom = at;
    qint64 value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = value * 10 + (text[at].unicode() - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (at == digitsFrom || at != text.size() || value > std::numeric_limits<int>::max()
        || value < std::numeric_limits<int>::min())
        throw PlatformError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(value);
}

QString nameLineText(const QString &company, const QString &name, const QString &honorific)
{
    return company + QStringLiteral("     ") + name + u'(' + honorific + u')';
}

QString postLineText(const QString &postCode, bool printPostCode)
{
    return printPostCode ? postCode : QString();
}

QString breakLongLine(const QString &text)
{
    const QString line = TrimRightStr(text);
    if (cp949::width(line) <= kBreakByte)
        return text;

    // Find the character that holds byte 41.
    int bytes = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        qsizetype next = at + 1;
        char32_t cp = line[at].unicode();
        if (QChar::isHighSurrogate(cp) && next < line.size() && line[next].isLowSurrogate())
            cp = QChar::surrogateToUcs4(char16_t(cp), line[next++].unicode());
        const int width = cp949::charWidth(cp);
        if (bytes + width >= kBreakByte) {
            // A single byte keeps its place before the blank; a double-byte
            // character goes after it, whichever of its bytes is byte 41.
            const qsizetype cut = width == 1 ? next : at;
            return line.left(cut) + u' ' + line.mid(cut);
        }
        bytes += width;
        at = next;
    }
    return text; // not reached: the line is wider than kBreakByte
}

QStringList wrapAtBlanks(const QString &text, double width, const std::function<double(const QString &)> &advance)
{
    QStringList lines;
    QString line;
    bool started = false;
    for (const QString &word : text.split(u' ')) {
        if (!started) {
            line = word;
            started = true;
            continue;
        }
        const QString longer = line + u' ' + word;
        if (advance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    lines << line;
    return lines;
}

std::optional<PostalPick> readPostalPick(const QString &clipboardText)
{
    if (clipboardText == u"Non")
        return std::nullopt;
    return PostalPick {clipboardText.left(3) + u'-' + clipboardText.mid(4, 3), clipboardText.mid(7)};
}

} // namespace label
