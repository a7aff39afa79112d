// The ledger-line commands of the list window: new line, edit and delete
// of the current line, the calculator, and the keys of the grid and of the
// account list.

#include "uSubUnt.h"

#include "ByteLimitedLineEdit.h"
#include "DialogPlacement.h"
#include "LedgerLogic.h"
#include "MainWindowBox.h"
#include "MakerCall.h"
#include "MaskEdit.h"
#include "RowModel.h"
#include "SharedKeys.h"
#include "TrundLib.h"
#include "dMdul.h"
#include "uInPut.h"
#include "umain.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

#include <algorithm>
#include <utility>

namespace {

// Over the main window's list when it is maximised, else centred on it by
// a nominal size larger than the dialog's own.
constexpr DialogPlacementRule kLedgerLinePlace{157, 245, 350, 475};
constexpr int kLedgerLineHeight = 200;
constexpr int kLedgerLineWidth = 375;

// Frees the entry dialog when the command ends, through fInPut: a dialog
// that has closed has already cleared it and releases itself.
struct EntryDialogScope {
    ~EntryDialogScope() { delete std::exchange(fInPut, nullptr); }
};

} // namespace

void TfSubunt::AppBtn0Click()
{
    guarded([this] { openLedgerLine(true); });
}

void TfSubunt::EditBtn0Click()
{
    guarded([this] { openLedgerLine(false); });
}

void TfSubunt::openLedgerLine(bool newLine)
{
    // An edit needs a line to take its key from.
    if (!newLine && THAcunt->isEmpty())
        return;
    // A new line is saved under the account title shown in the dialog.
    if (newLine && AuntList->currentRow() < 0) {
        ShowInfo(QStringLiteral("계정과목을 먼저 등록해 주세요."));
        return;
    }

    fInPut = new TfInPut(this);
    EntryDialogScope scope;
    const QPoint place = placeDialog(mainWindowBox(fmain), kLedgerLinePlace);
    fInPut->move(place);
    fInPut->resize(kLedgerLineWidth, kLedgerLineHeight);
    EditMode = newLine ? 1 : 2;
    fInPut->nPage->setCurrentIndex(0);
    fInPut->TopTitle->setText(CenterText(newLine ? QStringLiteral("가계부내용기록") : QStringLiteral("가계부내용수정"), 35));

    if (newLine) {
        fInPut->EdtIDAY->setMaskedText(Ledger::newLineDate(eAday->maskedText(), QDate::currentDate()));
        fInPut->EdtAunt->setText(AuntList->currentItem()->text());
        fInPut->EdtJKYU->clear();
        fInPut->EdtOTMONY->clear();
        fInPut->EdtINMONY->clear();
        fInPut->EdtETC->clear();
    } else {
        const int row = THAcunt->currentRow();
        fInPut->EdtIDAY->setMaskedText(THAcunt->text(row, QStringLiteral("IDAY")));
        fInPut->EdtAunt->setText(THAcunt->text(row, QStringLiteral("GNAME")));
        fInPut->EdtJKYU->setText(THAcunt->text(row, QStringLiteral("JKYU")));
        // The whole amount, as the amount edits take only whole numbers.
        const double expense = THAcunt->number(row, QStringLiteral("OTMONY"));
        const double income = THAcunt->number(row, QStringLiteral("INMONY"));
        if (expense != 0)
            fInPut->EdtOTMONY->setText(Ledger::inputOfAmount(expense));
        if (income != 0)
            fInPut->EdtINMONY->setText(Ledger::inputOfAmount(income));
        fInPut->EdtETC->setText(THAcunt->text(row, QStringLiteral("ETC")));
    }
    fInPut->exec();
}

void TfSubunt::DelBtn0Click()
{
    guarded([this] {
        if (THAcunt->isEmpty())
            return;
        if (!AskYesNo(QStringLiteral("자료를 정말 삭제하시겠습니까??")))
            return;
        const int current = THAcunt->currentRow();
        KeyA = THAcunt->text(current, QStringLiteral("JPNO"));
        // The neighbours that decide where the list stands afterwards.
        const int first = std::max(0, current - 2);
        const int last = std::min(THAcunt->rowCount() - 1, current + 2);
        QStringList keys;
        for (int row = first; row <= last; ++row)
            keys << THAcunt->text(row, QStringLiteral("JPNO"));
        KeyB = Ledger::keyAfterDelete(keys, current - first);

        // The delete and the balances it moves are kept together or not at all.
        WriteOptions options;
        options.waitCursor = false;
        writeAndRecalculate(WriteKind::Delete, QStringLiteral("Delete from ACNTBOOK\nwhere JPNO=:JPNO"),
                            {{QStringLiteral("JPNO"), KeyA}}, {fAday->maskedText(), eAday->maskedText()}, KeyA,
                            options);
        LocateInClientData(*THAcunt, QStringLiteral("JPNO"), KeyB);
    });
}

void TfSubunt::VekCal1Click()
{
    guarded([] { ShowCalculator(); });
}

bool TfSubunt::GrdhAuntKeyDown(int key, Qt::KeyboardModifiers shift)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        EditBtn0Click();
        break;
    case Qt::Key_F2:
        AppBtn0Click();
        break;
    case Qt::Key_Delete:
        DelBtn0Click();
        break;
    case Qt::Key_Insert:
        // Nothing is inserted into the list in place.
        return true;
    case Qt::Key_C:
        if (shift & Qt::AltModifier)
            VekCal1Click();
        break;
    default:
        break;
    }
    return false;
}

bool TfSubunt::AuntListKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        AppBtn0Click();
    return false;
}
