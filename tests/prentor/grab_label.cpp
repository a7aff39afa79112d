// Opens the label dialog on sample settings on a machine without printers,
// and saves what a user sees: the dialog, the preview after OK, and the
// page printed through the "PDF" entry. Not a test; built on request:
//
//   cmake --build <build> --target grab_label
//   xvfb-run -a -s "-screen 0 1280x1024x24" <build>/tests/grab_label OUTDIR
//   pdftoppm -r 60 -png -singlefile OUTDIR/label.pdf docs/label

#include "DmUnit.h"
#include "FontSubstitutions.h"
#include "Guard.h"
#include "MaskEdit.h"
#include "PdfPrinters.h"
#include "WindowScript.h"
#include "prevUnt.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cstdio>

int main(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    installFontSubstitutions();
    if (argc < 2) {
        std::fprintf(stderr, "usage: grab_label OUTDIR\n");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    LabelSettings settings;
    settings.address = QStringLiteral("경상북도 포항시 남구 효자동 산31 포항공과대학교 학생생활관 21동 1004호");
    settings.name = QStringLiteral("홍길동");
    settings.postCode = QStringLiteral("790-784");
    settings.fontName = QStringLiteral("바탕");
    settings.topShift = QStringLiteral("  0");
    settings.leftShift = QStringLiteral("  0");

    auto printers = std::make_unique<PdfPrinters>(QStringList(), QString(), out);
    *printers->pdfFile = out + QStringLiteral("/label.pdf");
    TMainf dialog(std::move(printers));
    dialog.showSettings(settings);
    dialog.move(120, 100);

    WindowScript script({{QStringLiteral("Mainf"),
                          [&](QWidget *shown) {
                              QTest::qWait(300);
                              shown->grab().save(out + QStringLiteral("/dialog.png"));
                              dialog.pSangHo->setText(QStringLiteral("포항공과대학교"));
                              dialog.button_OK->click();
                          }},
                         {QStringLiteral("prevUntf"), [&](QWidget *shown) {
                              QTest::qWait(500);
                              shown->grab().save(out + QStringLiteral("/preview.png"));
                              static_cast<TprevUntf *>(shown)->PrtBtn->click();
                              shown->close();
                              dialog.close();
                          }}});
    dialog.exec();
    return script.finished() ? 0 : 1;
}
