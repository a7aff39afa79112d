#pragma once
// The label preview TprevUntf: a caption-less window with a zoom spin, a
// print button and the page preview. It shows the report that runs it, on
// that run's printer; closing it ends the run. It never deletes itself: the
// label dialog's OK handler that made it deletes it once the run ended.

#include "Captionless.h"

#include <QWidget>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QSpinBox;
class QToolButton;
class TPrtqDmf;

class TprevUntf : public Captionless<QWidget>
{
    Q_OBJECT
public:
    explicit TprevUntf(QWidget *owner);
    ~TprevUntf() override;

    QLabel *TopTitle = nullptr;
    QToolButton *iconBtn = nullptr;
    QPushButton *mExit0 = nullptr;
    QWidget *TopPanl = nullptr;
    QToolButton *mClose = nullptr;
    QLabel *Label1 = nullptr;
    QSpinBox *SpinEdit = nullptr;
    QToolButton *PrtBtn = nullptr;
    QPrintPreviewWidget *QRPreview = nullptr; // while attached to a run's printer

    TPrtqDmf *report() const { return m_report; }
    void setReport(TPrtqDmf *report) { m_report = report; }
    // Shows the pages of the report's run on printer, at the spin's zoom.
    void attach(QPrinter *printer);

    void mExit0Click();
    void SpinEditChange();
    void PrtBtnClick();

protected:
    void formShow() override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormResize();
    void FormClose();
    void placePreview();

    TPrtqDmf *m_report = nullptr;
};

// The preview while one exists; nullptr otherwise.
extern TprevUntf *prevUntf;
