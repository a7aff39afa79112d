#include "StandIn.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

StandInDialog::StandInDialog(const QString &title)
    : Captionless<QDialog>(QApplication::activeWindow())
{
    setWindowTitle(title);
    setModal(true);

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("titleStrip"));
    strip->setAutoFillBackground(true);
    QPalette stripColours = strip->palette();
    stripColours.setColor(QPalette::Window, QColor(31, 124, 209));
    stripColours.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(stripColours);

    auto *caption = new QLabel(title, strip);
    auto *closeButton = new QToolButton(strip);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    connect(closeButton, &QToolButton::clicked, this, [this] { guarded([this] { reject(); }); });

    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 2, 2, 2);
    stripLayout->addWidget(caption);
    stripLayout->addStretch();
    stripLayout->addWidget(closeButton);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    outer->addWidget(strip);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(m_body);
}
