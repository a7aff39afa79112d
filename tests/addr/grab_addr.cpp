// Shows the main window with the address book docked over a few sample
// contacts in a throwaway program folder and saves a picture of it, then
// opens the current contact in the contact dialog and saves one of that.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" grab_addr book.png contact.png

#include "AddrFixture.h"
#include "FontSubstitutions.h"
#include "uInPut.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Pelvaro"));
    if (argc < 3) {
        std::fprintf(stderr, "usage: grab_addr book.png contact.png\n");
        return 2;
    }
    installFontSubstitutions();
    AddrFixture program;
    QList<Contact> contacts = {
        {1, QStringLiteral("김철수"), QStringLiteral("가족"), QStringLiteral("135080"), QStringLiteral("서울 강남구 역삼동 123-4 푸른빌라 201호")},
        {2, QStringLiteral("이영희"), QStringLiteral("동창"), QStringLiteral("612020"), QStringLiteral("부산 해운대구 우동 55")},
        {3, QStringLiteral("박민수"), QStringLiteral("기타"), QString(), QString()},
        {4, QStringLiteral("최지은"), QStringLiteral("동창"), QStringLiteral("302120"), QStringLiteral("대전 서구 둔산동 1000")},
    };
    contacts[0].mobile = QStringLiteral("( 010)1234-5678");
    contacts[0].tel = QStringLiteral("(  02)555-1212");
    contacts[0].other = QStringLiteral("회사 동료");
    contacts[0].memo = QStringLiteral("생일 3월 5일\n아내: 박영미");
    contacts[1].mobile = QStringLiteral("( 011)987-6543");
    contacts[1].tel = QStringLiteral("    ");
    if (!program.ready() || !program.insertContacts(contacts)) {
        std::fprintf(stderr, "no database to show\n");
        return 1;
    }
    TfSubunt *book = program.openAddressBook();
    if (!book) {
        std::fprintf(stderr, "the address book did not open\n");
        return 1;
    }
    book->THAddr->setCurrentRow(0);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    bool saved = fmain->grab().save(QString::fromLocal8Bit(argv[1]));

    LedgerFixture::whenModal([&](QWidget *dialog) {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        saved = dialog->grab().save(QString::fromLocal8Bit(argv[2])) && saved;
        dialog->close();
    });
    book->EditBtn1Click();
    for (const MessageSpec &shown : program.boxes().shown)
        std::fprintf(stderr, "box: %s\n", qPrintable(shown.text));
    return saved ? 0 : 1;
}
