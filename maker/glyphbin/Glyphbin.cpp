// Glyphbin: the special-character picker. The answer is left on the
// clipboard: the picked character, or "Non" when the window was closed
// without a pick.

#include "StandIn.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int Columns = 16;
constexpr int CellSize = 28;

const char *const Glyphs =
    "※☆★○●◎◇◆□■△▲▽▼→←↑↓↔〓◁◀▷▶♤♠♡♥♧♣⊙◈▣◐◑▒▤▥▨▧▦▩♨☏☎☜☞"
    "¶†‡↕↗↙↖↘♭♩♪♬㉿㈜№㏇™㏂㏘℡®ªº"
    "㉠㉡㉢㉣㉤㉥㉦㉧㉨㉩㉪㉫㉬㉭①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮";

QString pickGlyph()
{
    StandInDialog dialog(QString::fromUtf8("특수문자"));

    const QString glyphs = QString::fromUtf8(Glyphs);
    const int count = int(glyphs.size());
    auto *grid = new QTableWidget((count + Columns - 1) / Columns, Columns, &dialog);
    grid->setObjectName(QStringLiteral("glyphGrid"));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(CellSize);
    grid->verticalHeader()->setDefaultSectionSize(CellSize);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < count; ++i) {
        auto *item = new QTableWidgetItem(glyphs.mid(i, 1));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(i / Columns, i % Columns, item);
    }
    grid->setFixedSize(Columns * CellSize + 2 * grid->frameWidth(),
                       grid->rowCount() * CellSize + 2 * grid->frameWidth());
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dialog.body()->addWidget(grid);

    QString picked;
    // Double-click or Enter on a cell picks it.
    QObject::connect(grid, &QTableWidget::itemActivated, &dialog, [&](QTableWidgetItem *item) {
        guarded([&] {
            if (!item || item->text().isEmpty())
                return;
            picked = item->text();
            dialog.accept();
        });
    });

    grid->setFocus();
    dialog.exec();
    return picked;
}

} // namespace

MAKER_EXPORT void SpecialChr()
{
    runExport([] {
        const QString picked = pickGlyph();
        // Heap-built texts only: the clipboard outlives this library.
        QApplication::clipboard()->setText(picked.isEmpty() ? QString::fromLatin1("Non") : picked);
    });
}
