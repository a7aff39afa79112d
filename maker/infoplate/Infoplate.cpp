// Infoplate: the about box. It shows the two texts its caller passes, the
// product with its version and the date of the last change, until closed.

#include "Cp949Text.h"
#include "StandIn.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

QString fromCaller(const char *text)
{
    return text ? cp949::decode(QByteArrayView(text, qsizetype(std::strlen(text)))) : QString();
}

void showAbout(const QString &changeDate, const QString &projectAndVersion)
{
    StandInDialog dialog(QString::fromLatin1("About"));

    auto *project = new QLabel(projectAndVersion, &dialog);
    project->setObjectName(QString::fromLatin1("project"));
    QFont bold = project->font();
    bold.setBold(true);
    project->setFont(bold);
    auto *changed = new QLabel(changeDate, &dialog);
    changed->setObjectName(QString::fromLatin1("changeDate"));
    for (QLabel *label : {project, changed}) {
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(260);
        dialog.body()->addWidget(label);
    }

    auto *ok = new QPushButton(QString::fromLatin1("OK"), &dialog);
    ok->setObjectName(QString::fromLatin1("okButton"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { guarded([&dialog] { dialog.accept(); }); });
    dialog.body()->addSpacing(8);
    dialog.body()->addWidget(ok, 0, Qt::AlignHCenter);

    dialog.exec();
}

} // namespace

MAKER_EXPORT void AboutBox(const char *changeDate, const char *projectAndVersion)
{
    runExport([&] { showAbout(fromCaller(changeDate), fromCaller(projectAndVersion)); });
}
