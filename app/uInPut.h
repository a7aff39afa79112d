#pragma once
// The entry dialog fInPut: one caption-less modal dialog whose notebook
// holds three pages, of which each opener shows exactly one: page 0 a
// ledger line, page 1 a contact, page 2 the settings with their tabs.
//
// uInPut.cpp holds the frame and page 0; the settings page is in
// uInPutSettings.cpp; the contact page comes with its own task.

#include "Captionless.h"

#include <QDialog>

class ByteLimitedLineEdit;
class MaskEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class QRadioButton;
class QCheckBox;
class RowModel;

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

    // Page 0: the ledger line
    MaskEdit *EdtIDAY = nullptr;         // Tag 1
    QLabel *EdtAunt = nullptr;           // account name, display only
    ByteLimitedLineEdit *EdtJKYU = nullptr;  // Tag 2, 43 bytes
    QLineEdit *EdtOTMONY = nullptr;      // Tag 3, expense
    QLineEdit *EdtINMONY = nullptr;      // Tag 4, income
    ByteLimitedLineEdit *EdtETC = nullptr;   // Tag 5, 15 bytes
    QToolButton *OkBtn0 = nullptr;
    QToolButton *VodeBtn0 = nullptr;

    // Page 2: the settings (uInPutSettings.cpp)
    QTabWidget *pControl = nullptr;
    // tab 0: account titles
    QToolButton *AppBtn = nullptr;
    QToolButton *EdtBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    QTableView *GrdAcunt = nullptr;
    ByteLimitedLineEdit *EdtAcunt = nullptr;
    QToolButton *OkBtn2_0 = nullptr;
    QToolButton *VodeBtn2_0 = nullptr;
    RowModel *qAcunt = nullptr;
    // tab 1: contact groups; tab 2: back-up and restore; tab 3: data reset
    QLineEdit *GuBnEdt = nullptr;
    QLineEdit *PathEdt = nullptr;
    QWidget *BakGbn = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QToolButton *OkBtn2_3 = nullptr;

    // Frame handlers
    void mExit0Click();
    void Help1Click();
    // Page 0
    void OkBtn0Click();
    // Page 2
    void pControlChange(int index);
    void AppBtnClick();
    void EdtBtnClick();
    void DelBtnClick();
    void OkBtn2_0Click();
    void VodeBtn2_0Click();

protected:
    void formShow() override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The dialog while one exists; nullptr otherwise (it clears itself on close).
extern TfInPut *fInPut;

// The main window's settings button: opens page 2.
void UserBtnClick();
