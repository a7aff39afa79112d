#pragma once
// What every library in maker/ shares: the export declaration, the export
// body wrapper and the caption-less dialog frame.
//
// The host unloads a library right after its export returns, so nothing of
// the library may outlive the call: dialogs live on the export's stack,
// pending deferred deletes are flushed before returning, and any text handed
// to Qt state that outlives the call (the clipboard) is built on the heap,
// never from a literal stored in this library (QStringLiteral).

#include "Captionless.h"
#include "Guard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>

#include <utility>

class QVBoxLayout;

#define MAKER_EXPORT extern "C" __attribute__((visibility("default")))

// Runs an export body: no exception leaves it (it is shown in the standard
// error box), and no deferred delete of ours is left pending afterwards.
template <typename Body>
void runExport(Body &&body) noexcept
{
    guarded(std::forward<Body>(body));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A modal dialog without a window-manager frame: a title strip with the
// caption and a close button at its right edge, then the body.
class StandInDialog : public Captionless<QDialog>
{
public:
    explicit StandInDialog(const QString &title);

    // The layout below the title strip, for the dialog's own controls.
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body = nullptr;
};
