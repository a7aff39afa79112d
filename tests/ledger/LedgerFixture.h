#pragma once
// A program as the start-up makes it, on a fresh copy of the delivered
// database: the main window (shown, its connection timer stopped, no real
// process touched) and the data module, with every box and beep recorded.
// Ledger lines are put in with plain inserts.

#include "FakeProcesses.h"
#include "RecordingDialogs.h"
#include "RowModel.h"
#include "TempProgramFolder.h"
#include "dMdul.h"
#include "uSubUnt.h"
#include "umain.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

struct LedgerLine {
    QString iday;
    QString jpno;
    double income = 0;
    double expense = 0;
    int code = 5;
    QString text = QStringLiteral("적요");
    QString etc = QString();
};

class LedgerFixture
{
public:
    LedgerFixture()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        m_databaseCopied = m_folder->copyDeliveredDatabase();
        m_dialogs = std::make_unique<RecordingDialogs>();
        m_beeper = std::make_unique<RecordingBeeper>();
        m_processes = std::make_unique<FakeProcesses>();
        m_dataModule = std::make_unique<TdMf>();
        dMf = m_dataModule.get();
        m_main = std::make_unique<Tfmain>();
        fmain = m_main.get();
    }

    ~LedgerFixture()
    {
        fSubunt = nullptr;
        fmain = nullptr;
        m_main.reset();
        // Deferred releases of closed windows go before the data module.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dMf = nullptr;
        m_dataModule.reset();
        m_processes.reset();
        m_beeper.reset();
        m_dialogs.reset();
        m_folder.reset();
    }

    bool ready() const { return m_databaseCopied; }
    RecordingDialogs &boxes() { return *m_dialogs; }
    RecordingBeeper &beeps() { return *m_beeper; }

    void showMain()
    {
        fmain->show();
        fmain->SprTimer->stop();
    }

    // Opens the ledger list as the main window's button does.
    TfSubunt *openLedger()
    {
        showMain();
        hAcuntBtnClick();
        return fSubunt;
    }

    bool insert(const QList<LedgerLine> &lines)
    {
        const QString sql = QStringLiteral(
            "insert into AcntBook (IDAY,JKYU,InMony,OtMony,smMony,JPNO,ETC,GCD2) "
            "Values (:IDAY,:JKYU,:InMony,:OtMony,:smMony,:JPNO,:ETC,:GCD2)");
        return dMf->write(WriteKind::Insert, [&](QSqlQuery &query) {
            for (const LedgerLine &l : lines)
                dMf->execute(query, sql,
                             {{QStringLiteral("IDAY"), l.iday}, {QStringLiteral("JKYU"), l.text},
                              {QStringLiteral("InMony"), l.income}, {QStringLiteral("OtMony"), l.expense},
                              {QStringLiteral("smMony"), 0.0}, {QStringLiteral("JPNO"), l.jpno},
                              {QStringLiteral("ETC"), l.etc}, {QStringLiteral("GCD2"), l.code}});
            return int(lines.size());
        }).ok;
    }

    bool exec(const QString &sql)
    {
        return dMf->write(WriteKind::Update, sql).ok;
    }

    QVariant scalar(const QString &sql, const SqlValues &values = {})
    {
        QSqlQuery query = dMf->openQTmp(sql, values);
        return query.next() ? query.value(0) : QVariant();
    }

    double storedBalance(const QString &jpno)
    {
        return scalar(QStringLiteral("select SMMONY from ACNTBOOK where JPNO=:K"), {{QStringLiteral("K"), jpno}}).toDouble();
    }

    // The keys of the listed lines, in the list's order.
    static QStringList listedKeys(const RowModel &list)
    {
        QStringList keys;
        for (int row = 0; row < list.rowCount(); ++row)
            keys << list.text(row, QStringLiteral("JPNO"));
        return keys;
    }

    static QString currentKey(const RowModel &list)
    {
        return list.text(list.currentRow(), QStringLiteral("JPNO"));
    }

    // Runs answer on the modal window the next command opens (if any) as
    // soon as it is up. The answer must close it.
    static void whenModal(std::function<void(QWidget *)> answer)
    {
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                answer(modal);
            }
        });
        timer->start();
        // Given up after a while, so that a test whose command opened
        // nothing does not leave it running into the next test.
        QTimer::singleShot(5000, timer, [timer] {
            timer->stop();
            timer->deleteLater();
        });
    }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    bool m_databaseCopied = false;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<RecordingBeeper> m_beeper;
    std::unique_ptr<FakeProcesses> m_processes;
    std::unique_ptr<TdMf> m_dataModule;
    std::unique_ptr<Tfmain> m_main;
};
