#pragma once
// The address book's tests share the ledger's program fixture (main window,
// data module, recorded boxes and beeps on a fresh copy of the delivered
// database) and add contacts, the address book's page, and the recording
// stand-in for Postrove and Prentor.

#include "../ledger/LedgerFixture.h"

#include "Cp949Text.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "SharedKeys.h"

#include <QFile>
#include <QTest>

#include <utility>

struct Contact {
    Contact(int key, QString contactName, QString contactGroup = QStringLiteral("가족"), QString postalCode = {},
            QString contactAddress = {})
        : mcd(key)
        , name(std::move(contactName))
        , group(std::move(contactGroup))
        , zip(std::move(postalCode))
        , address(std::move(contactAddress))
    {
    }
    int mcd;
    QString name;
    QString group;
    QString zip;
    QString address;
    QString mobile;
    QString tel;
    QString other;
    QString memo;
};

// While it lives, closes each modal window as soon as it is up, after
// handing it to seen.
class ModalCloser
{
public:
    explicit ModalCloser(std::function<void(QWidget *)> seen = {})
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, seen] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++count;
                if (seen)
                    seen(modal);
                modal->close();
            }
        });
        m_timer.start();
    }
    int count = 0;

private:
    QTimer m_timer;
};

class AddrFixture : public LedgerFixture
{
public:
    AddrFixture()
    {
        EditMode = 0;
        KeyA.clear();
        KeyB.clear();
        qputenv("MAKER_PROBE_LOG", QFile::encodeName(programFile(QStringLiteral("probe.log"))));
    }

    ~AddrFixture() { qunsetenv("MAKER_PROBE_LOG"); }

    bool insertContacts(const QList<Contact> &contacts)
    {
        const QString sql = QStringLiteral(
            "insert into CUSTOMER (MCD,GUBN,SANGHO,MTEL,MFAX,ADDR,EMAIL,ZIP,TAG,MMEMO) "
            "values (:MCD,:GUBN,:SANGHO,:MTEL,:MFAX,:ADDR,:EMAIL,:ZIP,'C',:MMEMO)");
        return dMf->write(WriteKind::Insert, [&](QSqlQuery &query) {
            for (const Contact &c : contacts)
                dMf->execute(query, sql,
                             {{QStringLiteral("MCD"), c.mcd}, {QStringLiteral("GUBN"), c.group},
                              {QStringLiteral("SANGHO"), c.name}, {QStringLiteral("MTEL"), c.tel},
                              {QStringLiteral("MFAX"), c.mobile}, {QStringLiteral("ADDR"), c.address},
                              {QStringLiteral("EMAIL"), c.other}, {QStringLiteral("ZIP"), c.zip},
                              {QStringLiteral("MMEMO"), c.memo}});
            return int(contacts.size());
        }).ok;
    }

    // Opens the address book as the main window's button does.
    TfSubunt *openAddressBook()
    {
        showMain();
        hAddrBtnClick();
        return fSubunt;
    }

    void setGroups(const QString &stored)
    {
        IniFile(programFile(QStringLiteral("Pelvaro.ini")))
            .write(QStringLiteral("명함구분"), QStringLiteral("fcGJg"), stored);
    }

    // The recording stand-in under the names of the libraries it stands for.
    static bool installProbe()
    {
        for (const char *name : {"Postrove.so", "Prentor.so", "Glyphbin.so"}) {
            if (!QFile::link(QStringLiteral(ADDR_PROBE), programFile(QString::fromLatin1(name))))
                return false;
        }
        return true;
    }

    // What the stand-in recorded, line by line (the settings file's lines
    // in its own code page).
    static QStringList probeLog()
    {
        QFile file(programFile(QStringLiteral("probe.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << cp949::decode(line);
        }
        return lines;
    }

    static QStringList names(const RowModel &list)
    {
        QStringList result;
        for (int row = 0; row < list.rowCount(); ++row)
            result << list.text(row, QStringLiteral("SANGHO"));
        return result;
    }

    static QString currentKey(const RowModel &list)
    {
        return list.text(list.currentRow(), QStringLiteral("MCD"));
    }
};
