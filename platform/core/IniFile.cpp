#include "IniFile.h"
#include "Cp949Text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

struct Position {
    qsizetype sectionLine = -1; // the "[section]" line
    qsizetype keyLine = -1;     // the "key=value" line
    qsizetype sectionEnd = -1;  // one past the last line of the section
};

QStringView trimmed(QStringView s)
{
    return s.trimmed();
}

bool isSectionHeader(QStringView line, QString *name)
{
    const QStringView t = trimmed(line);
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed().toString();
    return true;
}

// Splits "key=value"; false for lines without '=' and comments.
bool splitEntry(QStringView line, QStringView *key, QStringView *value)
{
    const QStringView t = trimmed(line);
    if (t.isEmpty() || t.startsWith(u';'))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

Position locate(const QStringList &lines, const QString &section, const QString &key)
{
    Position pos;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionHeader(lines[i], &name)) {
            if (inSection) {
                pos.sectionEnd = i;
                return pos;
            }
            if (pos.sectionLine < 0 && name.compare(section, Qt::CaseInsensitive) == 0) {
                pos.sectionLine = i;
                inSection = true;
            }
            continue;
        }
        if (!inSection || key.isEmpty())
            continue;
        QStringView k, v;
        if (pos.keyLine < 0 && splitEntry(lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            pos.keyLine = i;
    }
    if (inSection)
        pos.sectionEnd = lines.size();
    return pos;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

std::optional<QStringList> IniFile::readLines() const
{
    QFile file(m_path);
    if (!file.exists())
        return QStringList();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = cp949::decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IniFile::writeLines(const QStringList &lines)
{
    // The permission bits decide, not access() (nor WriteUser, which comes
    // from it): root may write anything, yet a file without any write bit is
    // meant to stay as it is.
    const QFileInfo info(m_path);
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && !(info.permissions() & anyWrite))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += cp949::encode(line);
        bytes += "\r\n";
    }
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QString IniFile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringList lines = readLines().value_or(QStringList());
    const Position pos = locate(lines, section, key);
    if (pos.keyLine < 0)
        return defaultValue;
    QStringView k, v;
    splitEntry(lines[pos.keyLine], &k, &v);
    return v.toString();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return locate(readLines().value_or(QStringList()), section, key).keyLine >= 0;
}

QStringList IniFile::keys(const QString &section) const
{
    const QStringList lines = readLines().value_or(QStringList());
    const Position pos = locate(lines, section, {});
    QStringList result;
    if (pos.sectionLine < 0)
        return result;
    for (qsizetype i = pos.sectionLine + 1; i < pos.sectionEnd; ++i) {
        QStringView k, v;
        if (splitEntry(lines[i], &k, &v))
            result << k.toString();
    }
    return result;
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the entry early and turn the rest into lines of
    // their own (even a section); such a value cannot be stored as given.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    // A file that exists but cannot be read must not be replaced by one entry.
    std::optional<QStringList> current = readLines();
    if (!current)
        return false;
    QStringList &lines = *current;
    const Position pos = locate(lines, section, key);
    const QString entry = key + u'=' + value;
    if (pos.keyLine >= 0) {
        lines[pos.keyLine] = entry;
    } else if (pos.sectionLine >= 0) {
        // After the section's last entry, before trailing blank lines.
        qsizetype at = pos.sectionEnd;
        while (at > pos.sectionLine + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << entry;
    }
    return writeLines(lines);
}

bool IniFile::remove(const QString &section, const QString &key)
{
    std::optional<QStringList> current = readLines();
    if (!current)
        return false;
    QStringList &lines = *current;
    const Position pos = locate(lines, section, key);
    if (pos.keyLine < 0)
        return true;
    lines.removeAt(pos.keyLine);
    return writeLines(lines);
}
