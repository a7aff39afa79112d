// The spreadsheet export of the list window: the list a page has loaded
// goes into a new workbook in the temporary folder, which the desktop's
// spreadsheet program then opens. The workbook is the user's to save
// elsewhere; the program never touches it again, also when no program
// could open it (the user is told where it is).

#include "uSubUnt.h"

#include "Guard.h"
#include "MaskEdit.h"
#include "RowModel.h"
#include "SheetExport.h"
#include "Splash.h"
#include "TrundLib.h"
#include "Utilities.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {

// Navy text in the wait window.
constexpr quint32 kWaitColour = 0x800000;

const QString kCannotExport = QStringLiteral("엑셀 파일을 만들 수 없습니다.");

void exportSheet(const SheetExport::Sheet &sheet, const QString &fileStem)
{
    const QString path = SheetExport::createWorkbookFile(fileStem);
    bool opened = false;
    {
        ShowWait(kWaitColour, QStringLiteral("엑셀파일로 자료 전송 중입니다. 잠시만..."));
        const auto hideWait = qScopeGuard([] { HideWait(); });
        {
            // A workbook not written whole is no workbook: it goes.
            auto dropFile = qScopeGuard([&path] { QFile::remove(path); });
            SheetExport::writeWorkbook(sheet, path, HasPrinter());
            dropFile.dismiss();
        }
        opened = SheetExport::openWorkbook(path);
    }
    // The finished workbook stays where it is, for the user to open.
    if (!opened)
        ShowInfo(QStringLiteral("Excel 프로그램을 실행할 수 없습니다.") + QStringLiteral("\n\n엑셀 파일은 다음 위치에 저장되어 있습니다.\n")
                 + QDir::toNativeSeparators(path));
}

} // namespace

void TfSubunt::ExcelBtn0Click()
{
    guardedAs(kCannotExport, [this] {
        if (THAcunt->isEmpty())
            return;
        exportSheet(SheetExport::ledgerSheet(*THAcunt, AntGbn->currentText(), fAday->maskedText(), eAday->maskedText()),
                    QStringLiteral("가계부"));
    });
}

void TfSubunt::ExcelBtn1Click()
{
    guardedAs(kCannotExport, [this] {
        if (THAddr->isEmpty())
            return;
        exportSheet(SheetExport::addressSheet(*THAddr, NmGbn->currentText()), QStringLiteral("주소록"));
    });
}
