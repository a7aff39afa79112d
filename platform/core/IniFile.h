#pragma once
// An INI file with Windows profile semantics, stored in code page 949:
// sections and keys compare case-insensitively, a value is the rest of the
// line after '=' (surrounding blanks dropped, nothing else interpreted),
// a write creates the file and the section when missing and keeps every
// other line as it was. Each call reads (and for a write, rewrites) the file.

#include <QString>
#include <QStringList>

#include <optional>

class IniFile
{
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // The value, or defaultValue when the key (or the file) is absent.
    // A key present with an empty value gives the empty text.
    QString read(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    // The keys of a section in file order (empty when absent).
    QStringList keys(const QString &section) const;

    // False when the file cannot be written (no write permission bit, or a
    // folder that refuses it), when an existing file cannot be read, and
    // when section, key or value holds a line break; the file is then
    // left as it was.
    bool write(const QString &section, const QString &key, const QString &value);
    // Removes a key; true when the file is as asked afterwards.
    bool remove(const QString &section, const QString &key);

private:
    // The file's lines; empty for a missing file, nullopt when it exists
    // but cannot be read.
    std::optional<QStringList> readLines() const;
    bool writeLines(const QStringList &lines);

    QString m_path;
};
