#pragma once
// Event handlers run their body through guarded(): an exception that would
// leave the handler is shown in the standard error box instead, and goes
// no further (never into Qt's event loop, never across a plug-in export).

#include "Dialogs.h"
#include "PlatformError.h"

#include <QApplication>
#include <exception>
#include <utility>

template <typename Body>
void guarded(Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception &e) {
        try {
            showStandardError(messageOf(e));
        } catch (...) {
        }
    } catch (...) {
        try {
            showStandardError(QStringLiteral("Unknown error"));
        } catch (...) {
        }
    }
}

// As guarded(), for a handler whose failures the user is told about in
// words of our own: a UserError shows its text; any other error (an engine's
// or a library's text, in its own language) shows message instead.
template <typename Body>
void guardedAs(const QString &message, Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const UserError &e) {
        try {
            showStandardError(e.message());
        } catch (...) {
        }
    } catch (...) {
        try {
            showStandardError(message);
        } catch (...) {
        }
    }
}

// The program's application object: the last line of the guard, for an
// exception that an event handler let through.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
