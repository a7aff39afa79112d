#pragma once
// An INI file with Windows profile semantics, stored in code page 949:
// sections and keys compare case-insensitively, a value is the rest of the
// line after '=' (surrounding blanks dropped, nothing else interpreted),
// a write creates the file and the section when missing. Each call reads
// (and for a write, rewrites) the file.
//
// A write changes only the one line it sets: every other line keeps its
// bytes and its line end, also when a text editor saved it in another
// encoding. Lines are looked up through their code-page-949 reading; bytes
// that are no code-page-949 text read as U+FFFD, so an ASCII section or key
// name is found in any line. The file is written whole or not at all and
// is readable and writable by its owner only (it holds the password).

#include <QString>
#include <QStringList>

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

    // False when the file cannot be written (no write permission bit, a
    // folder that refuses it, a full disk), when an existing file cannot be
    // read, and when section, key or value holds a line break; the file is
    // then left as it was. A key that already holds the value is left
    // alone: the file is not rewritten and the write succeeds.
    bool write(const QString &section, const QString &key, const QString &value);
    // Removes a key; true when the file is as asked afterwards.
    bool remove(const QString &section, const QString &key);

private:
    QString m_path;
};
