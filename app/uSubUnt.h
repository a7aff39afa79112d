#pragma once
// The list window fSubunt: docked into the main window's centre panel by
// the ledger or the address-book button, one notebook page each. Page 0
// is the ledger list with its date range, filter, order, account list,
// gauges and balance, and owns the running-balance recalculation.
//
// uSubUnt.cpp holds the window frame and page 0; the ledger-line commands
// (new, edit, delete, calculator, keys) are in uSubUntCommands.cpp, the
// analysis opener in uDetail.cpp.

#include "LedgerStore.h"
#include "dMdul.h"

#include <QRect>
#include <QWidget>

#include <optional>

class MaskEdit;
class QComboBox;
class QFrame;
class QHeaderView;
class QLabel;
class QLineEdit;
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

    // Page 1: the address book (uSubUntAddr.cpp), built by hAddrBtnClick.
    QWidget *PnelTop1 = nullptr;
    QComboBox *NmGbn = nullptr;   // group filter: item 0 "전체", then the groups
    QFrame *Bevel2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *SkName = nullptr;  // name search
    QToolButton *SeekBtn = nullptr;
    QToolButton *AppBtn1 = nullptr;
    QToolButton *EditBtn1 = nullptr;
    QToolButton *DelBtn1 = nullptr;
    QToolButton *DmBtn = nullptr;
    QToolButton *ExcelBtn1 = nullptr;
    TNavigator *NavAddr = nullptr;
    QTableView *GdAddr = nullptr;
    // The contact list (fields MCD, SANGHO, MTEL, MFAX, ADDR, GUBN, EMAIL,
    // ZIP, TAG, MMEMO and the calculated PostNo).
    RowModel *THAddr = nullptr;

    // Page 0. LoadLedgerList, IndexAClick and AntGbnChange let a failing
    // query through to the handler that called them (the grid stays
    // empty, the gauges and the balance keep their values).
    void LoadLedgerList();
    void IndexAClick();
    void AntGbnChange();
    // Recalculates the stored running balance of the range and reloads the
    // list; reports its own failures, so callers go on with their locate.
    void rCalBtnClick();
    // A change of the lines keyed changedKey written as one transaction
    // with the recalculation of range (the list's range, or one widened to
    // take in a saved line), then the list shown again. When the change
    // changed rows the list takes that range; it is brought up to date
    // from what the write read and computed, and loaded again only where
    // that cannot be (the same list either way). A failed change keeps
    // nothing, shows its message, and the list's range is recalculated and
    // reloaded all the same. A failure before the write (no connection)
    // goes to the caller; one of the reload is reported here.
    WriteResult writeAndRecalculate(WriteKind kind, const QString &sql, const SqlValues &values,
                                    const Ledger::DateRange &range, const QString &changedKey,
                                    WriteOptions options = {});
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

    // Page 1 (uSubUntAddr.cpp). LoadContacts and NmGbnChange let a failing
    // query through to the handler that called them.
    void LoadContacts();
    void NmGbnChange();
    void SkNameKeyPress();
    void SkNameChange();
    void DelBtn1Click();
    // New contact and edit of the current one through the entry dialog.
    void AppBtn1Click();
    void EditBtn1Click();
    // Keys of the address grid; true when the key was used up.
    bool GdAddrKeyDown(int key, Qt::KeyboardModifiers shift);
    // The direct-mail label of the current contact.
    void DmBtnClick();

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
    // Sizes the ledger grid's description column for a grid that may take
    // at most room pixels, and answers the grid's width.
    int fitLedgerGrid(int room);
    // The gauges and the whole-ledger balance label.
    void showSums(const Ledger::RangeSums &sums, double wholeBalance);
    // The list after a write from the rows made on the way; false when
    // there are none, with nothing changed.
    bool showUpdatedList(Ledger::ListUpdate &update);
    void fAdayExit(MaskEdit *edit);
    void fAdayKeyPress(MaskEdit *edit);
    // The grid's current row follows the list's cursor, and the other way.
    // New line or edit of the current line through the entry dialog.
    void openLedgerLine(bool newLine);
    // Page 1: its controls, and what it does when the window shows.
    void buildPage1(QWidget *page);
    void page1Show();
    void openContact(bool newContact);
    bool m_shown = false;
    // The shape of the list as last loaded or brought up to date, and the
    // whole-ledger balance as last summed; unknown after a failed load.
    std::optional<Ledger::ListShape> m_listed;
    std::optional<double> m_wholeBalance;
};

// Where the navigators of the ledger's and of the address book's tool
// panels stand: the balance and the exit button keep clear of them.
inline constexpr QRect kLedgerNavigator(698, 3, 80, 25);
inline constexpr QRect kAddressNavigator(831, 3, 80, 25);

// The narrowest list window in which both tool panels keep every control
// and the widest balance whole.
int narrowestListWindow();

// What could not be done, for databaseFault() (Guard.h).
inline const QString kLedgerFault = QStringLiteral("가계부 자료를 읽을 수 없습니다.");
inline const QString kContactsFault = QStringLiteral("주소록 자료를 읽을 수 없습니다.");

// The list window while one exists; nullptr otherwise.
extern TfSubunt *fSubunt;

// Docks the list window into the main window's centre panel on a page (0
// the ledger, 1 the address book); nothing while one is docked.
void dockListWindow(int page);

// The main window's ledger button: docks the list window on page 0.
void hAcuntBtnClick();
// The main window's address-book button: docks the list window on page 1.
void hAddrBtnClick();
