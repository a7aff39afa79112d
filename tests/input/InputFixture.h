#pragma once
// What the entry dialog's tests share: a program folder of their own with a
// fresh copy of the delivered database, recorded boxes and beeps, the data
// module and the main window.

#include "RecordingDialogs.h"
#include "SharedKeys.h"
#include "TempProgramFolder.h"
#include "dMdul.h"
#include "uInPut.h"
#include "umain.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

// Types text into a widget key by key, as a keyboard with an input method
// would deliver it (QTest's key clicks take Latin-1 only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

class InputFixture
{
public:
    InputFixture()
    {
        if (!folder.copyDeliveredDatabase())
            qFatal("The delivered database could not be copied");
        dataModule = std::make_unique<TdMf>();
        dMf = dataModule.get();
        main = std::make_unique<Tfmain>();
        fmain = main.get();
        EditMode = 0;
        KeyA.clear();
        KeyB.clear();
    }

    ~InputFixture()
    {
        delete fInPut;
        // Dialogs that closed release themselves on the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fmain = nullptr;
        main.reset();
        dMf = nullptr;
        dataModule.reset();
    }

    // A write of the test's own (set-up and sabotage); true on success.
    bool exec(const QString &sql, const SqlValues &values = {})
    {
        return dMf->write(WriteKind::Insert, sql, values).ok;
    }

    // The first value of the first row of a read.
    QVariant value(const QString &sql, const SqlValues &values = {})
    {
        QSqlQuery query = dMf->openQTmp(sql, values);
        return query.next() ? query.value(0) : QVariant();
    }

    TempProgramFolder folder;
    RecordingDialogs boxes;
    RecordingBeeper beeps;
    std::unique_ptr<TdMf> dataModule;
    std::unique_ptr<Tfmain> main;
};
