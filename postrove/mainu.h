#pragma once
// The postal-code search dialog: type part of an address, see the matching
// rows of post.cds, pick one with a double-click or Return. The answer is
// left on the clipboard: postno followed by PADDR, or "Non" for no pick.

#include "Captionless.h"

#include <QDialog>

class PostalModel;
class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class TMoveText;

class Tmainf : public Captionless<QDialog>
{
    Q_OBJECT
public:
    explicit Tmainf(QWidget *parent = nullptr);
    ~Tmainf() override;

    // Every way of closing without a pick (close buttons, Escape, the
    // window manager) ends here and answers "Non", whatever was put on the
    // clipboard while the dialog was open.
    void done(int result) override;

protected:
    void formShow() override { FormShow(); }
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormResize();
    void FormClose();
    void sdongButtonClick();
    void RxDBGridDblClick();
    void mExit0Click();

    QWidget *TopTitle = nullptr;
    QToolButton *iconBtn = nullptr;
    QLabel *TopLabel = nullptr;
    QToolButton *mExit0 = nullptr;
    QFrame *mColBar = nullptr;
    QWidget *TopPnl = nullptr;
    QLabel *RxLabel1 = nullptr;
    QLineEdit *sdong = nullptr;
    TMoveText *MoveText1 = nullptr;
    QToolButton *mClose = nullptr;
    QTableView *RxDBGrid = nullptr;
    PostalModel *QPost = nullptr;
    bool m_picked = false;
};

// The one dialog while PostNmbr runs; nullptr otherwise.
extern Tmainf *mainf;
