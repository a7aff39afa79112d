// The library's one export.

#include "Cp949Text.h"
#include "CountedText.h"
#include "DmUnit.h"
#include "Guard.h"
#include "LabelSettings.h"
#include "Printers.h"

#include <QApplication>
#include <QThread>

#include <cstdint>
#include <memory>
#include <optional>

namespace {

void runLabelDialog(std::int32_t top, std::int32_t left, const QString &iniName)
{
    const QString path = labelSettingsPath(iniName);
    std::unique_ptr<TMainf> dialog(new TMainf(std::make_unique<Printers>()));
    Mainf = dialog.get();

    // The print service is asked (with its deadline, the host's windows
    // painted) before the dialog shows, not in the middle of its show; one
    // that did not answer is told of before the dialog opens with "PDF".
    guarded([&] { dialog->printers().checkPrinterListAnswered(); });
    guarded([&] {
        dialog->showSettings(readLabelSettings(path));
        dialog->move(left, top);
        dialog->exec();
    });
    // Font and shifts are remembered however the dialog ended.
    guarded([&] { writeRememberedSettings(path, dialog->remembered()); });
}

// Whatever the dialog left behind goes before the host may unload us.
void releaseLeftovers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Shows the label dialog modally at the given screen position, fed from
// the section "Prentor" of the settings file iniName (a counted text naming
// a file of the program folder), and returns when it closes.
extern "C" __attribute__((visibility("default"))) void dPrtdll(std::int32_t top, std::int32_t left,
                                                               const char *iniName)
{
    const CountedTextReference reference(iniName);
    // The dialog needs the host's widget application, on its GUI thread.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    guarded([&] {
        // A length that does not match the characters names no file at all.
        const std::optional<QByteArray> name = countedBytes(iniName);
        if (!name)
            refuseSettingsName();
        runLabelDialog(top, left, cp949::decode(*name));
    });
    guarded(releaseLeftovers);
}
