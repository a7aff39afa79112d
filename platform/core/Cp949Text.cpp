#include "Cp949Text.h"


#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace cp949 {

int charWidth(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : 2;
}

namespace {

// Walks the text one character (code point) at a time.
template <typename Visit>
void forEachChar(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        char32_t cp = text[i].unicode();
        ++i;
        if (QChar::isHighSurrogate(cp) && i < text.size() && text[i].isLowSurrogate())
            cp = QChar::surrogateToUcs4(char16_t(cp), text[i++].unicode());
        if (!visit(start, cp))
            return;
    }
}

} // namespace

int width(QStringView text)
{
    int bytes = 0;
    forEachChar(text, [&](qsizetype, char32_t cp) {
        bytes += charWidth(cp);
        return true;
    });
    return bytes;
}

QString left(QStringView text, int maxBytes)
{
    int bytes = 0;
    qsizetype end = text.size();
    forEachChar(text, [&](qsizetype start, char32_t cp) {
        bytes += charWidth(cp);
        if (bytes > maxBytes) {
            end = start;
            return false;
        }
        return true;
    });
    return text.left(end).toString();
}

QString mid(QStringView text, int bytePosition)
{
    int bytes = 1;
    qsizetype from = text.size();
    forEachChar(text, [&](qsizetype start, char32_t cp) {
        if (bytes >= bytePosition) {
            from = start;
            return false;
        }
        bytes += charWidth(cp);
        return true;
    });
    return text.mid(from).toString();
}

QString padLeft(QStringView text, int bytes, QChar fill)
{
    const int w = width(text);
    return w >= bytes ? text.toString() : QString(bytes - w, fill) + text.toString();
}

QString padRight(QStringView text, int bytes, QChar fill)
{
    const int w = width(text);
    return w >= bytes ? text.toString() : text.toString() + QString(bytes - w, fill);
}

namespace {

// Runs iconv over the whole input; an unconvertible sequence is replaced by
// the given byte sequence and skipped by one input unit.
QByteArray convert(const char *to, const char *from, QByteArrayView in, QByteArrayView replacement,
                   qsizetype unitOnError)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.resize(in.size() * 2 + 8);
    char *src = const_cast<char *>(in.data());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: replace and skip one unit (a whole UTF-8 character
        // when converting from UTF-8).
        qsizetype skip = unitOnError;
        if (unitOnError == 0) {
            const auto lead = static_cast<unsigned char>(*src);
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
        skip = qMin<qsizetype>(skip, qsizetype(srcLeft));
        src += skip;
        srcLeft -= size_t(skip);
        const qsizetype used = dst - out.data();
        if (dstLeft < size_t(replacement.size())) {
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        memcpy(dst, replacement.data(), size_t(replacement.size()));
        dst += replacement.size();
        dstLeft -= size_t(replacement.size());
    }
    iconv_close(cd);
    out.resize(dst - out.data());
    return out;
}

} // namespace

QByteArray encode(QStringView text)
{
    return convert("CP949", "UTF-8", text.toUtf8(), "?", 0);
}

QString decode(QByteArrayView bytes)
{
    return QString::fromUtf8(convert("UTF-8", "CP949", bytes, "\xEF\xBF\xBD", 1));
}

} // namespace cp949
