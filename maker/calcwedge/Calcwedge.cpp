// Calcwedge: a small modal calculator.

#include "Calculator.h"
#include "StandIn.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

void runCalculator()
{
    StandInDialog dialog(QString::fromUtf8("계산기"));
    Calculator calculator;

    auto *display = new QLabel(calculator.display(), &dialog);
    display->setObjectName(QStringLiteral("display"));
    display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display->setFrameShape(QFrame::Panel);
    display->setFrameShadow(QFrame::Sunken);
    display->setMinimumHeight(32);
    QFont displayFont = display->font();
    displayFont.setPointSize(displayFont.pointSize() + 4);
    display->setFont(displayFont);
    dialog.body()->addWidget(display);

    auto *keys = new QGridLayout;
    dialog.body()->addLayout(keys);
    const auto addKey = [&](const char *name, const char *caption, int row, int column,
                            std::function<void()> press) {
        auto *button = new QPushButton(QString::fromUtf8(caption), &dialog);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setFixedSize(44, 32);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&calculator, display, press] {
            guarded([&] {
                press();
                display->setText(calculator.display());
            });
        });
        keys->addWidget(button, row, column);
    };

    static const char *const digitNames[] = {"digit0", "digit1", "digit2", "digit3", "digit4",
                                             "digit5", "digit6", "digit7", "digit8", "digit9"};
    static const char *const digitCaptions[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int d = 1; d <= 9; ++d)
        addKey(digitNames[d], digitCaptions[d], 3 - (d - 1) / 3, (d - 1) % 3, [&calculator, d] { calculator.digit(d); });
    addKey(digitNames[0], digitCaptions[0], 4, 1, [&calculator] { calculator.digit(0); });

    using Op = Calculator::Operation;
    const auto op = [&calculator](Op o) { return [&calculator, o] { calculator.operation(o); }; };
    addKey("divide", "÷", 1, 3, op(Op::Divide));
    addKey("multiply", "×", 2, 3, op(Op::Multiply));
    addKey("subtract", "−", 3, 3, op(Op::Subtract));
    addKey("add", "+", 4, 3, op(Op::Add));
    addKey("clear", "C", 4, 0, [&calculator] { calculator.clear(); });
    addKey("equals", "=", 4, 2, [&calculator] { calculator.equals(); });

    dialog.exec();
}

} // namespace

MAKER_EXPORT void dCalculate()
{
    runExport([] { runCalculator(); });
}
