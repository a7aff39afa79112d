// Folderpik: the folder chooser. The caller leaves the chooser's caption on
// the clipboard and finds the answer there afterwards: the chosen folder,
// ending with "/" so that a file name can follow it directly, or "NonDir"
// when the chooser was closed without a choice.

#include "Cp949Text.h"
#include "StandIn.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <cstring>

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int ListedRole = Qt::UserRole + 1;

// The folder to open on: the nearest existing folder of the initial text,
// the home folder when the text names none.
QString startFolder(const QString &initial)
{
    QString path = initial.trimmed();
    if (path.isEmpty() || QDir::isRelativePath(path))
        return QDir::homePath();
    path = QDir::cleanPath(path);
    while (!QFileInfo(path).isDir())
        path = QFileInfo(path).absolutePath();
    return path;
}

// Subfolders are listed when a folder is first opened.
void listSubfolders(QTreeWidgetItem *item)
{
    if (item->data(0, ListedRole).toBool())
        return;
    item->setData(0, ListedRole, true);
    const QDir folder(item->data(0, PathRole).toString());
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        auto *child = new QTreeWidgetItem(item, {name});
        child->setData(0, PathRole, folder.filePath(name));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (names.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Opens the tree down to path and answers the item of path (or of its
// deepest folder the tree could reach).
QTreeWidgetItem *openDownTo(QTreeWidgetItem *root, const QString &path)
{
    QTreeWidgetItem *item = root;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        listSubfolders(item);
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i) {
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        }
        if (!next)
            break;
        item->setExpanded(true);
        item = next;
    }
    return item;
}

QString chooseFolder(const QString &caption, const QRect &place, const QString &initial)
{
    StandInDialog dialog(caption);
    dialog.move(place.topLeft());
    dialog.resize(place.size());

    auto *tree = new QTreeWidget(&dialog);
    tree->setObjectName(QStringLiteral("folderTree"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    auto *root = new QTreeWidgetItem(tree, {QString::fromLatin1("/")});
    root->setData(0, PathRole, QString::fromLatin1("/"));
    QObject::connect(tree, &QTreeWidget::itemExpanded, &dialog,
                     [](QTreeWidgetItem *item) { guarded([item] { listSubfolders(item); }); });
    dialog.body()->addWidget(tree, 1);

    auto *path = new QLabel(&dialog);
    path->setObjectName(QStringLiteral("folderPath"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setWordWrap(true);
    dialog.body()->addWidget(path);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, &dialog, [path](QTreeWidgetItem *current) {
        path->setText(current ? current->data(0, PathRole).toString() : QString());
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QString::fromUtf8("확인"), &dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QString::fromUtf8("취소"), &dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    dialog.body()->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, tree] {
        guarded([&] {
            if (tree->currentItem())
                dialog.accept();
        });
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { guarded([&] { dialog.reject(); }); });

    QTreeWidgetItem *start = openDownTo(root, startFolder(initial));
    tree->setCurrentItem(start);
    tree->scrollToItem(start);
    tree->setFocus();

    if (dialog.exec() != QDialog::Accepted || !tree->currentItem())
        return QString();
    QString chosen = tree->currentItem()->data(0, PathRole).toString();
    if (!chosen.endsWith(u'/'))
        chosen += u'/';
    return chosen;
}

} // namespace

MAKER_EXPORT void BakUpFoldr(std::int32_t top, std::int32_t left, std::int32_t height, std::int32_t width,
                             const char *initialFolder)
{
    runExport([&] {
        QClipboard *clipboard = QApplication::clipboard();
        QString caption = clipboard->text();
        if (caption.isEmpty())
            caption = QString::fromUtf8("폴더 선택");
        // Until a folder is chosen the answer is "no folder", also when the
        // chooser fails. Heap-built texts only: the clipboard outlives us.
        clipboard->setText(QString::fromLatin1("NonDir"));
        const QString initial =
            initialFolder ? cp949::decode(QByteArrayView(initialFolder, std::strlen(initialFolder))) : QString();
        const QString chosen = chooseFolder(caption, QRect(left, top, width, height), initial);
        if (!chosen.isEmpty())
            clipboard->setText(chosen);
    });
}
