#pragma once
// The one seam through which the program talks to the user in message
// boxes. The real form uses QMessageBox; tests install a scripted form
// that records what was shown and answers from a queue.

#include <QString>

enum class MessageIcon { None, Information, Question, Warning, Critical };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct MessageSpec {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // Shows the box modally and answers the button pressed; closing a
    // yes/no box by Esc or by the window answers No.
    virtual MessageAnswer show(const MessageSpec &spec) = 0;
};

// The installed dialogs (the QMessageBox form unless a test set another).
Dialogs &dialogs();
// Installs a replacement; nullptr puts the real form back. Not owned.
void setDialogs(Dialogs *replacement);

// The caption of the plain and the standard error box: the application's title.
QString applicationTitle();

// A box with one OK button, the given caption and no icon.
void showPlainMessage(const QString &text, const QString &caption);
// A box with one OK button, the application's title as caption and no icon.
void showPlainMessage(const QString &text);
// The standard error box for an error that reached an event handler.
void showStandardError(const QString &text);

class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep(int frequencyHz, int durationMs) = 0;
};

Beeper &beeper();
void setBeeper(Beeper *replacement);
