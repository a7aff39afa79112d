#pragma once
// The data module dMf: the write connection (iDatabase/iTransaction with
// QTmp) and the list connection (SQLConnect with sQTmp).
//
// Interface used by the main window's connection timer; the data module's
// owner extends this file.

#include <QObject>
#include <QString>

class TdMf : public QObject
{
    Q_OBJECT
public:
    explicit TdMf(QObject *parent = nullptr);
    ~TdMf() override;

    // Points both connections at the database file (or server target).
    void setDatabasePath(const QString &path);
    // Connects iDatabase; throws PlatformError with the engine's message.
    void connectWrite();
    bool isWriteConnected() const;
    // Closes both connections (restore, end of program).
    void closeAll();
};

// The one data module, created by the start-up after the main window.
extern TdMf *dMf;
