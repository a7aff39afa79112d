#pragma once
// A library loaded by absolute path and unloaded when the object goes.
// Libraries of the program are always loaded from the program folder,
// never through the search path or the working folder.

#include <QString>

class Library
{
public:
    explicit Library(QString absolutePath);
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // The library in the program folder with this file name.
    static QString inProgramFolder(const QString &fileName);

    bool load();
    bool isLoaded() const { return m_handle != nullptr; }
    void unload();
    QString errorString() const { return m_error; }
    const QString &path() const { return m_path; }

    // The export's address, or nullptr when the library lacks it.
    void *resolve(const char *exportName);
    template <typename Fn>
    Fn resolveAs(const char *exportName)
    {
        return reinterpret_cast<Fn>(resolve(exportName));
    }

private:
    QString m_path;
    QString m_error;
    void *m_handle = nullptr;
};
