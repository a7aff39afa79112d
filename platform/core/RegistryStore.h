#pragma once
// The machine-wide key/value store that the database-server set-up and the
// updater settings live in. Keys are paths of names separated by '\'
// ("\SOFTWARE\Trundelby\ZipList"); names of keys and values compare
// case-insensitively and keep the spelling they were created with; values
// are texts.
//
// Everything is kept in one JSON file, by default "registry.dat" in the
// program folder. Every change is saved at once, the file written whole or
// not at all (a full disk keeps the old one) and readable and writable by
// its owner only. A file without any write permission bit is treated as
// read-only (also for root). A refused or failed change raises
// PlatformError from writeString, makes deleteValue answer false, and
// makes openKey(..., true) fail when the key would have to be created.

#include <QString>
#include <QStringList>

class RegistryStore
{
public:
    // The store file in the program folder.
    static QString defaultPath();

    explicit RegistryStore(QString filePath = defaultPath());

    const QString &filePath() const { return m_filePath; }

    // Makes key the current key. A key starting with '\' is taken from the
    // root, any other key relative to the current key. With canCreate the
    // key (and any missing parent) is created; false when the key is absent
    // and not created, or when creating it was refused.
    bool openKey(const QString &key, bool canCreate);
    void closeKey();
    // The current key as a root path ("\SOFTWARE\..."); "\" at the root.
    QString currentPath() const;

    // Whether a key exists; relative keys are taken from the current key.
    bool keyExists(const QString &key) const;
    // Whether the current key holds the value.
    bool valueExists(const QString &name) const;
    // The value's text; empty when absent.
    QString readString(const QString &name) const;
    // Stores the value in the current key. Throws PlatformError when the
    // file refuses the change.
    void writeString(const QString &name, const QString &value);
    // Removes the value from the current key; false when it was not there
    // or the file refused the change.
    bool deleteValue(const QString &name);

private:
    QStringList resolve(const QString &key) const;

    QString m_filePath;
    QStringList m_current; // key names from the root; empty at the root
};
