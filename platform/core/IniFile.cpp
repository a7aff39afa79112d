#include "IniFile.h"
#include "Cp949Text.h"
#include "SafeSave.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// The file as stored: each line's bytes and its line end ("\r\n", "\n", or
// nothing after a last line without one), and the line's text for lookups.
struct Lines {
    QList<QByteArray> bytes;
    QList<QByteArray> ends;
    QStringList texts;
    // New lines end like the file's first line; a new file gets "\r\n".
    QByteArray newLineEnd = "\r\n";

    qsizetype size() const { return texts.size(); }

    void replace(qsizetype i, const QString &text)
    {
        bytes[i] = cp949::encode(text);
        texts[i] = text;
    }

    void insert(qsizetype at, const QString &text)
    {
        // A last line without a line end gets one before a line follows it.
        if (at > 0 && ends[at - 1].isEmpty())
            ends[at - 1] = newLineEnd;
        bytes.insert(at, cp949::encode(text));
        ends.insert(at, newLineEnd);
        texts.insert(at, text);
    }

    void removeAt(qsizetype i)
    {
        bytes.removeAt(i);
        ends.removeAt(i);
        texts.removeAt(i);
    }

    QByteArray joined() const
    {
        QByteArray all;
        for (qsizetype i = 0; i < size(); ++i)
            all += bytes[i] + ends[i];
        return all;
    }
};

Lines splitLines(const QByteArray &file)
{
    Lines lines;
    bool lineEndKnown = false;
    qsizetype start = 0;
    while (start < file.size()) {
        qsizetype next = file.indexOf('\n', start);
        qsizetype end = next;
        if (next < 0) {
            next = end = file.size();
        } else {
            if (end > start && file[end - 1] == '\r')
                --end;
            ++next;
        }
        lines.bytes << file.mid(start, end - start);
        lines.ends << file.mid(end, next - end);
        if (!lineEndKnown && !lines.ends.last().isEmpty()) {
            lines.newLineEnd = lines.ends.last();
            lineEndKnown = true;
        }
        start = next;
    }
    for (qsizetype i = 0; i < lines.bytes.size(); ++i) {
        QByteArrayView text = lines.bytes[i];
        // An editor's UTF-8 mark must not hide the first section.
        if (i == 0 && text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        lines.texts << cp949::decode(text);
    }
    return lines;
}

struct Position {
    qsizetype sectionLine = -1; // the "[section]" line
    qsizetype keyLine = -1;     // the "key=value" line
    qsizetype sectionEnd = -1;  // one past the last line of the section
};

bool isSectionHeader(QStringView line, QString *name)
{
    const QStringView t = line.trimmed();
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
    const QStringView t = line.trimmed();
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

// The file's lines; none for a missing file, nullopt when it exists but
// cannot be read.
std::optional<Lines> readLines(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return Lines();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return splitLines(file.readAll());
}

bool writeLines(const QString &path, const Lines &lines)
{
    // The permission bits decide, not access() (nor WriteUser, which comes
    // from it): root may write anything, yet a file without any write bit is
    // meant to stay as it is.
    const QFileInfo info(path);
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && !(info.permissions() & anyWrite))
        return false;
    return SafeSave::writeWhole(path, lines.joined(), SafeSave::kPrivate);
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringList lines = readLines(m_path).value_or(Lines()).texts;
    const Position pos = locate(lines, section, key);
    if (pos.keyLine < 0)
        return defaultValue;
    QStringView k, v;
    splitEntry(lines[pos.keyLine], &k, &v);
    return v.toString();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return locate(readLines(m_path).value_or(Lines()).texts, section, key).keyLine >= 0;
}

QStringList IniFile::keys(const QString &section) const
{
    const QStringList lines = readLines(m_path).value_or(Lines()).texts;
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
    std::optional<Lines> current = readLines(m_path);
    if (!current)
        return false;
    Lines &lines = *current;
    const Position pos = locate(lines.texts, section, key);
    const QString entry = key + u'=' + value;
    if (pos.keyLine >= 0) {
        // A value already stored is not written again: on a full disk or a
        // read-only file the unchanged setting must not fail its caller.
        // A file open to writes is still narrowed to its owner, as a
        // rewrite would.
        QStringView k, stored;
        if (splitEntry(lines.texts[pos.keyLine], &k, &stored) && stored == value) {
            constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
            constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                  | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            const QFile::Permissions bits = QFile::permissions(m_path);
            if ((bits & anyWrite) && (bits & others))
                QFile::setPermissions(m_path, bits & ~others);
            return true;
        }
        lines.replace(pos.keyLine, entry);
    } else if (pos.sectionLine >= 0) {
        // After the section's last entry, before trailing blank lines.
        qsizetype at = pos.sectionEnd;
        while (at > pos.sectionLine + 1 && lines.texts[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    } else {
        if (lines.size() > 0 && !lines.texts.last().trimmed().isEmpty())
            lines.insert(lines.size(), QString());
        lines.insert(lines.size(), u'[' + section + u']');
        lines.insert(lines.size(), entry);
    }
    return writeLines(m_path, lines);
}

bool IniFile::remove(const QString &section, const QString &key)
{
    std::optional<Lines> current = readLines(m_path);
    if (!current)
        return false;
    const Position pos = locate(current->texts, section, key);
    if (pos.keyLine < 0)
        return true;
    current->removeAt(pos.keyLine);
    return writeLines(m_path, *current);
}
