// The library's one export.

#include "Guard.h"
#include "mainu.h"

#include <QApplication>
#include <QThread>

#include <cstdint>
#include <memory>

namespace {

// Whatever the dialog left behind goes before the host may unload us.
void releaseLeftovers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Shows the postal-code search modally at the given outer geometry and
// returns when it closes. The answer is the clipboard text: postno followed
// by the address, or "Non" when nothing was picked.
extern "C" __attribute__((visibility("default"))) void PostNmbr(int32_t top, int32_t left, int32_t height,
                                                                int32_t width)
{
    // The dialog needs the host's widget application, on its GUI thread.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    guarded([&] {
        std::unique_ptr<Tmainf> dialog(new Tmainf);
        mainf = dialog.get();
        struct Release {
            ~Release() { mainf = nullptr; }
        } release;
        dialog->move(left, top);
        dialog->resize(width, height);
        dialog->exec();
    });
    guarded(releaseLeftovers);
}
