#pragma once
// What the tests of the settings tabs for groups, back-up and reset share:
// the settings dialog opened as the main window's button opens it, over a
// fresh copy of the delivered database, and answers to the modal windows
// that the stand-ins open.

#include "KoreanText.h"
#include "EntryDialogDriver.h"
#include "InputFixture.h"

#include "RowModel.h"
#include "TrundLib.h"
#include "Utilities.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Answers the next modal window other than the settings dialog as soon as
// it is up; the answer must close it. Gives up after a while, so that a
// command that opened nothing leaves no timer behind.
inline void answerNextModal(std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == fInPut)
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
        if (modal->isVisible())
            modal->close();
    });
    timer->start();
    QTimer::singleShot(10000, timer, [timer] {
        timer->stop();
        timer->deleteLater();
    });
}

// A message of our own for the user: Korean, naming no file or folder.
// The safety copies of the live database that a job left in folder.
inline QStringList safetyCopies(const QString &folder, const QString &baseName = QStringLiteral("hAcunt"))
{
    return QDir(folder).entryList({baseName + QStringLiteral("-*.gdb")}, QDir::Files);
}

class DataTabsFixture : public InputFixture
{
public:
    // Opens the settings on tab; body drives the dialog while it is shown;
    // the dialog is closed afterwards if body left it open. False when the
    // dialog never came up.
    bool whileOpen(int tab, const std::function<void(TfInPut *)> &body)
    {
        const bool ran = whileEntryDialogOpen(UserBtnClick, [&](TfInPut *dialog) {
            dialog->pControl->setCurrentIndex(tab);
            body(dialog);
        });
        return ran && !fInPut;
    }

    QString setting(const QString &section, const QString &key)
    {
        return ReadIniStr(QStringLiteral("Pelvaro.ini"), section, key, QStringLiteral("<absent>"));
    }

    qint64 count(const QString &sql, const SqlValues &values = {})
    {
        return value(sql, values).toLongLong();
    }

    bool addLine(const QString &jpno, const QString &day)
    {
        return exec(QStringLiteral("insert into AcntBook (IDAY,JKYU,InMony,OtMony,smMony,JPNO,ETC,GCD2) "
                                   "values (:IDAY,'line',0,1000,0,:JPNO,'',1)"),
                    {{QStringLiteral("IDAY"), day}, {QStringLiteral("JPNO"), jpno}});
    }

    bool addContact(int mcd, const QString &group)
    {
        return exec(QStringLiteral("insert into CUSTOMER (MCD,GUBN,SANGHO,TAG) values (:MCD,:GUBN,'name','C')"),
                    {{QStringLiteral("MCD"), mcd}, {QStringLiteral("GUBN"), group}});
    }
};
