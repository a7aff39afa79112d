#pragma once
// Checks of the messages of our own making: the user reads Korean, and no
// word of a library's English nor a path of ours reaches the screen.

#include <QRegularExpression>
#include <QString>

// Korean only: no Latin letter and no path separator.
inline bool speaksKorean(const QString &text)
{
    static const QRegularExpression foreign(QStringLiteral("[A-Za-z/]"));
    return !text.isEmpty() && !text.contains(foreign);
}

// No English word; a lone Latin letter may stand.
inline bool hasNoEnglishWord(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return !text.contains(word);
}
