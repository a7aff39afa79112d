// The spreadsheet export of the list window: the list a page has loaded
// goes into a new workbook in the temporary folder, which the desktop's
// spreadsheet program then opens. The workbook is the user's to save
// elsewhere; the program never touches it again.

#include "uSubUnt.h"

#include "Guard.h"
#include "MaskEdit.h"
#include "RowModel.h"
#include "SheetExport.h"
#include "Splash.h"
#include "TrundLib.h"
#include "Utilities.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QScopeGuard>
#include <QUrl>

namespace {

// Navy text in the wait window.
constexpr quint32 kWaitColour = 0x800000;

void exportSheet(const SheetExport::Sheet &sheet, const QString &fileStem)
{
    const QString path = SheetExport::createWorkbookFile(fileStem);
    // A file nobody will open is not left behind.
    auto dropFile = qScopeGuard([&path] { QFile::remove(path); });
    bool opened = false;
    {
        ShowWait(kWaitColour, QStringLiteral("엑셀파일로 자료 전송 중입니다. 잠시만..."));
        const auto hideWait = qScopeGuard([] { HideWait(); });
        SheetExport::writeWorkbook(sheet, path, HasPrinter());
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    if (!opened) {
        ShowInfo(QStringLiteral("Excel 프로그램을 실행할 수 없습니다."));
        return;
    }
    dropFile.dismiss();
}

} // namespace

void TfSubunt::ExcelBtn0Click()
{
    guarded([this] {
        if (THAcunt->isEmpty())
            return;
        exportSheet(SheetExport::ledgerSheet(*THAcunt, AntGbn->currentText(), fAday->maskedText(), eAday->maskedText()),
                    QStringLiteral("가계부"));
    });
}

void TfSubunt::ExcelBtn1Click()
{
    guarded([this] {
        if (THAddr->isEmpty())
            return;
        exportSheet(SheetExport::addressSheet(*THAddr, NmGbn->currentText()), QStringLiteral("주소록"));
    });
}
