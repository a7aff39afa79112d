#pragma once
// What a PDF file holds, as the poppler tools read it.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pdf {

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's text, one line per printed line. The blank of one of the
// Nanum faces is written without its character code and comes back as
// U+0001: it is read as the blank it is.
inline QString text(const QString &file)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
        .replace(QChar(1), u' ');
}

inline int pageCount(const QString &file)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(run(QStringLiteral("pdfinfo"), {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The embedded fonts' names.
inline QString fonts(const QString &file)
{
    return run(QStringLiteral("pdffonts"), {file});
}

// The top-left corner, in points from the paper's corner, of the first word
// that equals word; (-1, -1) when there is none.
inline QPointF wordPosition(const QString &file, const QString &word)
{
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    const QRegularExpression pattern(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">%1</word>")
            .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(boxes);
    return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QPointF(-1, -1);
}

} // namespace pdf
