#include "AddrLogic.h"

#include "Cp949Text.h"
#include "RowModel.h"
#include "TrundLib.h"
#include "Utilities.h"

namespace Addr {

QString storedGroups()
{
    return ReadIniStr(QStringLiteral("Pelvaro.ini"), QStringLiteral("명함구분"), QStringLiteral("fcGJg"),
                      QStringLiteral("가족;동창;기타"));
}

QStringList groupsOf(const QString &stored)
{
    QStringList groups;
    const int end = cp949::width(stored);
    for (int at = 1; at <= end;) {
        const QString group = CopyUntil(at, u';', stored);
        if (!group.isEmpty())
            groups << group;
        at += cp949::width(group) + 1;
    }
    return groups;
}

QString tooWideGroup(const QString &stored)
{
    for (const QString &group : groupsOf(stored)) {
        if (cp949::width(group) > kGroupBytes)
            return group;
    }
    return {};
}

Statement contactListStatement(const QString &nameSearch, const QString &groupText)
{
    Statement statement;
    QStringList lines{QStringLiteral("select * from CUSTOMER where TAG='C'")};
    // Each parameter takes the length of its value, not of its column: a
    // search or a group longer than the column still runs (and finds nothing).
    if (!RemoveSpaces(nameSearch).isEmpty()) {
        lines << QStringLiteral("and SANGHO like cast(? as varchar(8191))");
        statement.bindings << QString(u'%' + nameSearch + u'%');
    }
    if (groupText != kAllGroups) {
        lines << QStringLiteral("and GUBN=cast(? as varchar(8191))");
        statement.bindings << groupText;
    }
    lines << QStringLiteral("Order By SANGHO, GUBN");
    statement.sql = lines.join(u'\n');
    return statement;
}

void defineContactColumns(RowModel &model)
{
    model.addIntegerColumn(QStringLiteral("MCD"));
    const int name = model.addStringColumn(QStringLiteral("SANGHO"), 20);
    const int tel = model.addStringColumn(QStringLiteral("MTEL"), 15);
    const int mobile = model.addStringColumn(QStringLiteral("MFAX"), 15);
    const int address = model.addStringColumn(QStringLiteral("ADDR"), 90);
    const int group = model.addStringColumn(QStringLiteral("GUBN"), 4);
    const int other = model.addStringColumn(QStringLiteral("EMAIL"), 35);
    const int zip = model.addStringColumn(QStringLiteral("ZIP"), 6);
    model.addStringColumn(QStringLiteral("TAG"), 1);
    model.addMemoColumn(QStringLiteral("MMEMO"));
    const int post = model.addCalculatedColumn(QStringLiteral("PostNo"), 7, [zip](const RowModel &m, int row) {
        return QVariant(postNo(m.text(row, zip)));
    });

    model.setColumnTitle(group, QStringLiteral("구분"));
    model.setColumnTitle(name, QStringLiteral("성   명"));
    model.setColumnTitle(mobile, QStringLiteral("휴 대 폰"));
    model.setColumnTitle(tel, QStringLiteral("일반전화"));
    model.setColumnTitle(post, QStringLiteral("우편번호"));
    model.setColumnAlignment(post, Qt::AlignCenter);
    model.setColumnTitle(address, QStringLiteral("주") + QString(64, u' ') + QStringLiteral("소"));
    model.setColumnTitle(other, QStringLiteral("기    타"));
}

QString postNo(const QString &zip)
{
    if (zip.isEmpty())
        return {};
    return zip.left(3) + u'-' + zip.mid(3, 3);
}

QString zipForEdit(const QString &zip)
{
    return zip.left(3).leftJustified(3, u' ') + u'-' + zip.mid(3, 3);
}

QString memoForStore(const QString &edited)
{
    QString text = edited;
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

std::optional<PostalPick> postalPickOf(const QString &answer)
{
    if (answer == QStringLiteral("Non"))
        return std::nullopt;
    return PostalPick{answer.left(3).leftJustified(3, u' ') + u'-' + answer.mid(4, 3), answer.mid(7)};
}

bool phoneFits(const QString &typed)
{
    return PhoneDashToParen(4, typed).size() <= kPhoneCharacters;
}

bool phoneKeyAccepted(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    if (text.isEmpty())
        return true;
    return text.size() == 1 && (text[0] == u'-' || (text[0] >= u'0' && text[0] <= u'9'));
}

QString keyAfterDelete(const QStringList &keysInOrder, int current)
{
    const int count = int(keysInOrder.size());
    if (current < 0 || current >= count)
        return {};
    if (current + 1 < count)
        return keysInOrder[current + 1];
    return current > 0 ? keysInOrder[current - 1] : keysInOrder[current];
}

} // namespace Addr
