#pragma once
// The list window fSubunt: docked into the main window's centre panel by
// the ledger or the address-book button, one notebook page each. Page 0
// is the ledger list with its date range, filter, order, account list,
// gauges and balance, and owns the running-balance recalculation.
//
// uSubUnt.cpp holds the window frame and page 0; the ledger-line commands
// (new, edit, delete, calculator, keys) are in uSubUntCommands.cpp, the
// analysis opener in uDetail.cpp.

#include <QWidget>

class MaskEdit;
class QComboBox;
class QHeaderView;
class QLabel;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class RowModel;
class TGauge;
class TNavigator;

class TfSubunt : public QWidget
{
    Q_OBJECT
public:
    explicit TfSubunt(QWidget *owner);
    ~TfSubunt() override;

    // Frame
    QStackedWidget *nPage = nullptr; // page 0 "Sht0" ledger, page 1 "Sht1" address book

    // Page 0: the tool panel
    QWidget *PnelTop0 = nullptr;
    QComboBox *AntGbn = nullptr;  // filter: 전체, 수입, 지출, 수정 (a pick list)
    QLabel *Label37 = nullptr;
    MaskEdit *fAday = nullptr;    // start of the range, "####.##.##;1;_"
    QLabel *Label38 = nullptr;
    MaskEdit *eAday = nullptr;    // end of the range
    QToolButton *rdayBtn = nullptr;
    QLabel *Label22 = nullptr;
    QRadioButton *IndexA = nullptr; // ascending
    QRadioButton *IndexB = nullptr; // descending (checked at creation)
    QToolButton *AppBtn0 = nullptr;
    QToolButton *EditBtn0 = nullptr;
    QToolButton *DelBtn0 = nullptr;
    QToolButton *VekCal1 = nullptr;
    QToolButton *rCalBtn = nullptr;
    QToolButton *BnSukBtn = nullptr;
    QToolButton *ExcelBtn0 = nullptr;
    TNavigator *NaviAunt = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *JanMny = nullptr;     // balance of the whole ledger
    QToolButton *ExitBtn0 = nullptr;

    // Page 0: the grid and the right-hand panel
    QTableView *GrdhAunt = nullptr;
    QWidget *Panlright0 = nullptr;
    QHeaderView *Heade = nullptr;
    QListWidget *AuntList = nullptr; // account titles
    TGauge *Gauge1 = nullptr;       // income
    TGauge *Gauge2 = nullptr;       // expense

    // The in-memory ledger list (fields IDAY, JKYU, INMONY, OTMONY, SMMONY,
    // GNAME, ETC, JPNO, GCD2 and the calculated mTg).
    RowModel *THAcunt = nullptr;

    // Page 1 (address book) comes with its own task; ExitBtn1 is placed by
    // FormResize when it exists.
    QToolButton *ExitBtn1 = nullptr;

    // Page 0. LoadLedgerList, IndexAClick and AntGbnChange let a failing
    // query through to the handler that called them (the grid stays
    // empty, the gauges and the balance keep their values).
    void LoadLedgerList();
    void IndexAClick();
    void AntGbnChange();
    // Recalculates the stored running balance of the range and reloads the
    // list; reports its own failures, so callers go on with their locate.
    void rCalBtnClick();
    void ExitBtn0Click();

    // Ledger-line commands (uSubUntCommands.cpp)
    void AppBtn0Click();
    void EditBtn0Click();
    void DelBtn0Click();
    void VekCal1Click();
    // Keys of the grid and the account list; true when the key was used up
    // (cleared) so that the widget must not act on it.
    bool GrdhAuntKeyDown(int key, Qt::KeyboardModifiers shift);
    bool AuntListKeyDown(int key, Qt::KeyboardModifiers shift);

    // Account analysis (uDetail.cpp)
    void BnSukBtnClick();

    // Spreadsheet export of the ledger list and of the address book
    // (uSubUntExcel.cpp)
    void ExcelBtn0Click();
    void ExcelBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage0(QWidget *page);
    void FormShow();
    void FormResize();
    void FormClose();
    void fAdayExit(MaskEdit *edit);
    void fAdayKeyPress(MaskEdit *edit);
    // The grid's current row follows the list's cursor, and the other way.
    void showCurrentRow(int row);
    // New line or edit of the current line through the entry dialog.
    void openLedgerLine(bool newLine);
    bool m_shown = false;
};

// The list window while one exists; nullptr otherwise.
extern TfSubunt *fSubunt;

// The main window's ledger button: docks the list window on page 0.
void hAcuntBtnClick();
