#pragma once
// A program folder of its own for one test: a temporary directory that
// PELVARO_HOME points at while the object lives.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempProgramFolder
{
public:
    TempProgramFolder();
    // The folder inside parentFolder, for a test that looks at what lands
    // beside it.
    explicit TempProgramFolder(const QString &parentFolder);
    ~TempProgramFolder();

    QString path() const; // ends with '/'
    QString file(const QString &name) const { return path() + name; }

    // Links a file of the build's program folder (a plug-in, a stand-in)
    // into this folder under the same name.
    bool linkFromBuild(const QString &name) const;
    // Copies a file of the build's program folder (the delivered database,
    // post.cds) into this folder; parents are created.
    bool copyFromBuild(const QString &name) const;
    // Copies the pristine delivered database of the build (not the one of
    // the build's program folder, which a run of the program may have
    // changed) to DbData/hAcunt.gdb in this folder.
    bool copyDeliveredDatabase() const;

    static QString buildProgramFolder(); // ends with '/'

private:
    void pointHomeHere();

    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
