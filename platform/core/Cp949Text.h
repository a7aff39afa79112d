#pragma once
// Widths in code-page-949 bytes. Every length, limit and cut that the
// program counts in "bytes" goes through here: an ASCII character is one
// byte, every other character two (what code page 949 gives for Hangul,
// Hanja and symbols; characters outside the code page count two as well).

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace cp949 {

int charWidth(char32_t codePoint);
int width(QStringView text);

// The longest prefix of text that fits in maxBytes; never splits a character.
QString left(QStringView text, int maxBytes);
// The text from the 1-based byte position on; a position inside a
// double-byte character starts after it.
QString mid(QStringView text, int bytePosition);

// Pads with fill up to the byte width; longer texts come back unchanged.
QString padLeft(QStringView text, int bytes, QChar fill = u' ');
QString padRight(QStringView text, int bytes, QChar fill = u' ');

// Conversion at the edges (files in code page 949, plug-in text arguments).
// A character the code page lacks becomes '?'.
QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

} // namespace cp949
