#include "RadioTabStop.h"

#include <QAbstractButton>
#include <QPointer>

#include <algorithm>

void makeOneTabStop(const QList<QAbstractButton *> &group)
{
    QList<QPointer<QAbstractButton>> buttons(group.begin(), group.end());
    const auto placeStop = [buttons] {
        const bool anyChecked = std::any_of(buttons.begin(), buttons.end(),
                                            [](const QPointer<QAbstractButton> &b) { return b && b->isChecked(); });
        for (const QPointer<QAbstractButton> &button : buttons) {
            if (!button)
                continue;
            const bool isStop = anyChecked ? button->isChecked() : button == buttons.first();
            button->setFocusPolicy(isStop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    for (QAbstractButton *button : group)
        QObject::connect(button, &QAbstractButton::toggled, button, placeStop);
    placeStop();
}
