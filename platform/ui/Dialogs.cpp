#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A box comes up over the windows that stay on top when one of ours does
// (the wait strip), which would cover it otherwise, and when the program
// shows no window of its own for it to stand on (a second copy at its
// start): a window manager keeps a new program's window behind the one the
// user is working in, and the box would open out of sight.
bool boxGoesOnTop()
{
    bool anyShown = false;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
        anyShown = true;
    }
    return !anyShown;
}

class MessageBoxDialogs final : public Dialogs
{
public:
    MessageAnswer show(const MessageSpec &spec) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowFlag(Qt::WindowStaysOnTopHint, boxGoesOnTop());
        box.setWindowTitle(spec.caption);
        box.setText(spec.text);
        switch (spec.icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        if (spec.buttons == MessageButtons::YesNo) {
            QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
            QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
            box.setDefaultButton(yes);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
        }
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return MessageAnswer::Ok;
    }
};

class ApplicationBeeper final : public Beeper
{
public:
    // The desktop offers no tone of a given pitch; the system bell stands in.
    void beep(int, int) override { QApplication::beep(); }
};

Dialogs *g_dialogs = nullptr;
Beeper *g_beeper = nullptr;

} // namespace

Dialogs &dialogs()
{
    static MessageBoxDialogs real;
    return g_dialogs ? *g_dialogs : real;
}

void setDialogs(Dialogs *replacement)
{
    g_dialogs = replacement;
}

QString applicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

void showPlainMessage(const QString &text, const QString &caption)
{
    dialogs().show({text, caption, MessageIcon::None, MessageButtons::Ok});
}

void showPlainMessage(const QString &text)
{
    showPlainMessage(text, applicationTitle());
}

void showStandardError(const QString &text)
{
    dialogs().show({text, applicationTitle(), MessageIcon::Critical, MessageButtons::Ok});
}

Beeper &beeper()
{
    static ApplicationBeeper real;
    return g_beeper ? *g_beeper : real;
}

void setBeeper(Beeper *replacement)
{
    g_beeper = replacement;
}
