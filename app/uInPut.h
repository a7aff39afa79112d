#pragma once
// The entry dialog fInPut: one caption-less modal dialog whose notebook
// holds three pages, of which each opener shows exactly one: page 0 a
// ledger line, page 1 a contact, page 2 the settings with their tabs.
//
// uInPut.cpp holds the frame and page 0; the settings page is in
// uInPutSettings.cpp; the contact page comes with its own task.
//
// An opener creates the dialog, stores it in fInPut, places and sizes it,
// picks the page, sets EditMode, the title and the page's texts, runs
// exec() and then deletes whatever fInPut holds: the dialog clears fInPut
// when it closes and releases itself later, so that delete finds nullptr.

#include "Captionless.h"

#include <QGroupBox>
#include <QDialog>
#include <QString>

#include <vector>

class ByteLimitedLineEdit;
class MaskEdit;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class RowModel;

// Rules of the dialog that need no window.
namespace InPut {

// The web-help page of the shown page; tab is the settings tab (page 2).
QString helpPageName(int page, int tab);

// The row number an account title shows in the grid: the record number
// and one blank, kept to three characters (1 -> "1 ", 100 -> "100").
QString accountRowNumber(int recordNumber);

// The back-up folder when the settings hold none (or an empty one).
QString defaultBackupFolder();
// The folder to create for a back-up folder text: trimmed, with one
// trailing "/" or "\" dropped.
QString backupFolderToCreate(const QString &pathText);

// A reset date: a real calendar date "yyyy.mm.dd", or an emptied date.
bool isResetDate(const QString &text);

// Puts a text the program chose (a folder, the contact groups) into an edit
// whole: the edit's byte limit, never below designLimit, widens to hold it.
void setWholeText(ByteLimitedLineEdit *edit, int designLimit, const QString &text);

} // namespace InPut

// A framed group of radio buttons with one checked item, by index.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *item(int index) const;

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QButtonGroup *m_items;
};

class TfInPut : public Captionless<QDialog>
{
    Q_OBJECT
public:
    explicit TfInPut(QWidget *owner);
    ~TfInPut() override;

    // Frame
    QLabel *TopTitle = nullptr;     // the title strip; its text is set by the opener
    QToolButton *iconBtn = nullptr;
    QPushButton *mExit0 = nullptr;  // "x", kept at the right edge
    QStackedWidget *nPage = nullptr; // "sht0", "sht1", "sht2"
    QAction *Help1 = nullptr;       // F1

    // Page 0: the ledger line
    QFrame *mBevel0 = nullptr;
    MaskEdit *EdtIDAY = nullptr;         // Tag 1
    QLabel *EdtAunt = nullptr;           // account name, display only
    ByteLimitedLineEdit *EdtJKYU = nullptr;  // Tag 2, 43 bytes
    QLineEdit *EdtOTMONY = nullptr;      // Tag 3, expense
    QLineEdit *EdtINMONY = nullptr;      // Tag 4, income
    ByteLimitedLineEdit *EdtETC = nullptr;   // Tag 5, 15 bytes
    QToolButton *OkBtn0 = nullptr;
    QToolButton *VodeBtn0 = nullptr;

    // Page 1: a contact (uInPutContact.cpp)
    QFrame *mBevel1 = nullptr;
    QComboBox *nGubn = nullptr;          // Tag 1, group
    ByteLimitedLineEdit *nName = nullptr;    // Tag 1, 20 bytes
    QLineEdit *nfax = nullptr;           // Tag 2, mobile phone
    QLineEdit *nTel = nullptr;           // Tag 3, telephone
    ByteLimitedLineEdit *nAddr = nullptr;    // Tag 4, 85 bytes
    QToolButton *SeekBtn = nullptr;      // postal-code search
    MaskEdit *nZip = nullptr;            // Tag 5, "###-###;1;_"
    ByteLimitedLineEdit *nEtc = nullptr;     // Tag 6, 30 bytes
    QFrame *aMPnl = nullptr;
    QPlainTextEdit *nMemo = nullptr;
    QToolButton *OkBtn1 = nullptr;
    QToolButton *VodeBtn1 = nullptr;

    // Page 2: the settings (uInPutSettings.cpp)
    QTabWidget *pControl = nullptr;
    // tab 0: account titles
    QWidget *TabSheet0 = nullptr;
    QFrame *Panel1 = nullptr;
    QToolButton *AppBtn = nullptr;
    QToolButton *EdtBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    QTableView *GrdAcunt = nullptr;
    ByteLimitedLineEdit *EdtAcunt = nullptr; // 20 bytes; read-only while browsing
    QToolButton *OkBtn2_0 = nullptr;
    QToolButton *VodeBtn2_0 = nullptr;
    RowModel *qAcunt = nullptr;              // GNAME, rNo (calculated), CD2
    // tab 1: contact groups
    QWidget *TabSheet1 = nullptr;
    ByteLimitedLineEdit *GuBnEdt = nullptr;  // 85 bytes
    QToolButton *rGbnBtn = nullptr;
    QToolButton *OkBtn2_1 = nullptr;
    QToolButton *VodeBtn2_1 = nullptr;
    // tab 2: back-up and restore
    QWidget *TabSheet2 = nullptr;
    TRadioGroup *BakGbn = nullptr;           // 0 back up, 1 restore
    ByteLimitedLineEdit *PathEdt = nullptr;  // 85 bytes
    QToolButton *PathBtn = nullptr;
    QToolButton *OkBtn2_2 = nullptr;
    QToolButton *VodeBtn2_2 = nullptr;
    // tab 3: data reset
    QWidget *TabSheet3 = nullptr;
    QCheckBox *Check1 = nullptr;
    QFrame *Pakpanl = nullptr;               // the date panel, hidden at start
    MaskEdit *Pakday = nullptr;
    QCheckBox *Check2 = nullptr;
    QToolButton *OkBtn2_3 = nullptr;
    QToolButton *VodeBtn2_3 = nullptr;

    // Frame handlers
    void mExit0Click();
    void Help1Click();
    // F11 in a text edit: the special-character picker's answer goes in at the caret.
    void EdtJKYUKeyDown(QLineEdit *edit);
    // Page 0
    void EdtIDAYExit();
    void EdtOTMONYChange(QLineEdit *edit);
    void OkBtn0Click();
    // Page 1
    void OkBtn1Click();
    void SeekBtnClick();
    // Enter in nName, nAddr, nZip or nEtc: the next edit by Tag, or the
    // save after nEtc.
    void nNameKeyPress(QWidget *edit);
    // A key for nfax or nTel: true when it is swallowed (the phone edits
    // take digits, "-" and Backspace); Enter walks on by Tag.
    bool nfaxKeyPress(QWidget *edit, int key, const QString &text);
    // Page 2
    void pControlChange(int index);
    void AppBtnClick();
    void EdtBtnClick();
    void DelBtnClick();
    void OkBtn2_0Click();
    void VodeBtn2_0Click();
    // Page 2, tabs 1 to 3: contact groups, back-up and restore, data reset
    // (uInPutData.cpp)
    void rGbnBtnClick();
    void OkBtn2_1Click();
    void PathBtnClick();
    void OkBtn2_2Click();
    void Check1Click();
    void PakdayExit();
    void VodeBtn2_3Click();
    void OkBtn2_3Click();

    // The OK and cancel pictures of the dialog's buttons, and the button
    // that carries one of them.
    static QIcon okPicture();
    static QIcon cancelPicture();
    static QToolButton *pictureButton(QWidget *parent, const QIcon &icon, int left, int top);

protected:
    void formShow() override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage0(QWidget *page);
    void buildPage1(QWidget *page);
    void buildPage2(QWidget *page);
    void FormResize();
    void FormClose();
    void page2Show();
    // Connects the handlers of tabs 1 to 3.
    void connectDataTabs();
    void page1Show();
    // Enter in a page-0 edit: the next edit by Tag, or the save after the last.
    void EdtIDAYKeyPress(QWidget *edit);
    // Browsing (false) or adding/editing a title (true).
    void setAccountEditing(bool editing);
    void loadAccounts();
    void qAcuntAfterScroll(int row);
    QString currentAccountTitle() const;
    // The width a date edit needs to show a whole date, at least its designed one.
    static int dateEditWidth(const QLineEdit *edit, int designWidth);

    std::vector<QWidget *> m_page0ByTag; // Tag 1 .. 5
    bool m_closed = false;
};

// The dialog while one exists; nullptr otherwise (it clears itself on close).
extern TfInPut *fInPut;

// The main window's settings button: opens page 2.
void UserBtnClick();
