// A small host for Postrove.so: loads it from the program folder, calls
// PostNmbr and prints the clipboard answer.
//
//   postrove_host                               open the search by hand
//   postrove_host --search TEXT --grab FILE     search, save a picture of
//                                               the dialog, pick the first row

#include "FontSubstitutions.h"
#include "Guard.h"
#include "Library.h"
#include "ModalDriver.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("postrove_host"));
    installFontSubstitutions();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("search"), QStringLiteral("Text to search for."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("grab"), QStringLiteral("Save the dialog as this picture."), QStringLiteral("file")});
    parser.process(app);

    std::unique_ptr<ModalDriver> driver;
    if (parser.isSet(QStringLiteral("grab"))) {
        const QString text = parser.value(QStringLiteral("search"));
        const QString file = parser.value(QStringLiteral("grab"));
        driver = std::make_unique<ModalDriver>(QStringLiteral("mainf"), [=](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("sdong"));
            auto *list = dialog->findChild<QTableView *>(QStringLiteral("RxDBGrid"));
            typeText(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::qWait(3500); // let the hint travel into view
            if (!dialog->grab().save(file))
                std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
            QTest::keyClick(list, Qt::Key_Return);
        });
    }

    Library library(Library::inProgramFolder(QStringLiteral("Postrove.so")));
    if (!library.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    using PostNmbrFn = void (*)(int32_t, int32_t, int32_t, int32_t);
    const auto postNmbr = library.resolveAs<PostNmbrFn>("PostNmbr");
    if (!postNmbr) {
        std::fprintf(stderr, "PostNmbr: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    postNmbr(40, 60, 580, 454);
    library.unload();
    std::printf("%s\n", qPrintable(QGuiApplication::clipboard()->text()));
    return 0;
}
