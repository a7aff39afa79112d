#pragma once
// Event handlers run their body through guarded() or guardedAs(): an
// exception that would leave the handler is shown in the standard error box
// instead, and goes no further (never into Qt's event loop, never across a
// plug-in export).

#include "Dialogs.h"
#include "PlatformError.h"

#include <QApplication>
#include <exception>
#include <utility>

// What the user is told when the database refuses a job or cannot be
// reached: what could not be done, and what to look at. The engine's own
// text is in its language and may name the database's path.
inline QString databaseFault(const QString &what)
{
    return what + QStringLiteral("\n데이터베이스에 연결할 수 있는지, 사용 권한이 있는지 확인해 주세요.");
}

// The same for a job that says nothing of its own.
inline const QString kDatabaseFaultText = databaseFault(QStringLiteral("데이터베이스 작업을 마치지 못했습니다."));

// Runs an event handler's body: a failure that would leave it is shown in
// the standard error box and goes no further. A failure of the database
// (its engine's text is in its own language and may name the database
// file) is told by databaseMessage; any other in its own words: a text
// written for the user, the platform's conversion and overflow errors.
template <typename Body>
void guardedAs(const QString &databaseMessage, Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const DatabaseError &) {
        try {
            showStandardError(databaseMessage);
        } catch (...) {
        }
    } catch (const std::exception &e) {
        try {
            showStandardError(messageOf(e));
        } catch (...) {
        }
    } catch (...) {
        try {
            showStandardError(unknownErrorText());
        } catch (...) {
        }
    }
}

// The same, for a handler that says nothing of its own about a database
// failure.
template <typename Body>
void guarded(Body &&body) noexcept
{
    guardedAs(kDatabaseFaultText, std::forward<Body>(body));
}

// The program's application object: the last line of the guard, for an
// exception that an event handler let through.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
