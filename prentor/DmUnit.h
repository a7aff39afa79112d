#pragma once
// The label dialog TMainf: the recipient's address, company, name and
// postal code as the host handed them over, the postal search on the
// address field, and the choice of printer, honorific, font, postal-code
// line and the label's shift on the sheet. OK lays the label out and
// previews it; it is printed from the preview.

#include "Captionless.h"
#include "LabelSettings.h"

#include <QDialog>

#include <memory>

class MaskEdit;
class Printers;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TSdLabel;

class TMainf : public Captionless<QDialog>
{
    Q_OBJECT
public:
    explicit TMainf(std::unique_ptr<Printers> printers, QWidget *owner = nullptr);
    ~TMainf() override;

    QWidget *Shape1 = nullptr; // the title strip
    QToolButton *iconBtn = nullptr;
    QLabel *TopTitle = nullptr;
    QToolButton *mExit0 = nullptr;
    QFrame *dxContainer1 = nullptr;
    TSdLabel *SdLabel31 = nullptr;
    QComboBox *PrtComb1 = nullptr;
    QLineEdit *pAddr = nullptr;       // Tag 1; its button (and Page Down) runs the postal search
    QAction *pAddrButton = nullptr;
    QLineEdit *pSangHo = nullptr;     // Tag 2
    QLineEdit *pName = nullptr;       // Tag 3
    QComboBox *pGubn = nullptr;       // Tag 3: the honorific
    MaskEdit *pPost = nullptr;        // Tag 4
    QCheckBox *ChkPost = nullptr;     // checked: the postal code is printed
    QComboBox *pFont = nullptr;
    QComboBox *TopMgn = nullptr;      // tenths of a millimetre down
    QComboBox *LftMgn = nullptr;      // tenths of a millimetre to the right
    QPushButton *button_OK = nullptr;
    QPushButton *button_Cancel = nullptr;

    // Fills the fields from the label section.
    void showSettings(const LabelSettings &settings);
    // The font and shifts as the combos hold them now, to be remembered.
    LabelSettings remembered() const;

    Printers &printers() { return *m_printers; }

    void pAddrButtonClick();
    // Enter moves on by the sender's Tag: 1 to pSangHo, 2 to pName, 3 to
    // pPost; in pPost (4) the focus stays.
    void pAddrKeyPress(QObject *sender);
    void mVodeClick();
    void button_OKClick();

    // The dialog closes an open preview first: that ends its run.
    void done(int result) override;

protected:
    void formShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    int tagOf(QObject *control) const;

    std::unique_ptr<Printers> m_printers;
};

// The one dialog while dPrtdll runs; nullptr otherwise.
extern TMainf *Mainf;
