#include "FontSubstitutions.h"

#include <QFont>
#include <QString>
#include <QStringList>

void installFontSubstitutions()
{
    const QString gothic = QStringLiteral("NanumGothic");
    const QString coding = QStringLiteral("NanumGothicCoding");
    const QString myeongjo = QStringLiteral("NanumMyeongjo");
    const struct {
        QString name;
        QString family;
    } table[] = {
        {QStringLiteral("굴림"), gothic},   {QStringLiteral("Gulim"), gothic},
        {QStringLiteral("돋움"), gothic},   {QStringLiteral("Dotum"), gothic},
        {QStringLiteral("굴림체"), coding}, {QStringLiteral("GulimChe"), coding},
        {QStringLiteral("바탕"), myeongjo}, {QStringLiteral("Batang"), myeongjo},
        {QStringLiteral("궁서"), myeongjo}, {QStringLiteral("Gungsuh"), myeongjo},
    };
    for (const auto &entry : table)
        QFont::insertSubstitutions(entry.name, QStringList {entry.family});
}
