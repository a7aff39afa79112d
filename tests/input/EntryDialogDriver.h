#pragma once
// Drives the entry dialog while its modal loop runs.

#include "uInPut.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs command, which shows the entry dialog modally; once the dialog is the
// active window, body drives it, and the dialog is closed afterwards if body
// left it open. True when body ran.
inline bool whileEntryDialogOpen(const std::function<void()> &command, const std::function<void(TfInPut *)> &body)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QPointer<TfInPut> dialog = fInPut;
        if (dialog)
            dialog->activateWindow();
        if (dialog && QTest::qWaitFor([&] { return dialog->isActiveWindow(); })) {
            // Past the show's deferred work, such as the caret placement.
            QCoreApplication::processEvents();
            body(dialog);
            ran = true;
        }
        if (dialog && dialog->isVisible())
            dialog->close();
    });
    command();
    return ran;
}
