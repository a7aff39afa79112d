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
    ~TempProgramFolder();

    QString path() const; // ends with '/'
    QString file(const QString &name) const { return path() + name; }

    // Links a file of the build's program folder (a plug-in, a stand-in)
    // into this folder under the same name.
    bool linkFromBuild(const QString &name) const;
    // Copies a file of the build's program folder (the delivered database,
    // post.cds) into this folder; parents are created.
    bool copyFromBuild(const QString &name) const;

    static QString buildProgramFolder(); // ends with '/'

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
