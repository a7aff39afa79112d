#pragma once
// The main window fmain: title strip, top bar of navigation and tool
// buttons, the centre panel that hosts the docked list window, and the
// status line that shows the hint of the control under the mouse.

#include "Captionless.h"

#include <QLabel>
#include <QString>
#include <QStatusBar>
#include <QWidget>

class QAction;
class QPushButton;
class QTimer;
class QToolButton;

// A control's hint "short|long": the short part becomes the tooltip (when
// withTooltip), the long part the status tip that the status line shows.
// A hint without "|" is both. The status line takes the status tip of the
// control under the mouse or of the nearest enclosing one that has one.
void setHint(QWidget *control, const QString &hint, bool withTooltip);

// The text shown in the status line for the control under the mouse.
QString statusHintFor(const QWidget *control);

// The help page for what the main window shows: listPage -1 when no list
// window is docked, else the list window's page index; empty for none.
QString helpPageFor(int listPage);

// The status bar with its two panels: 0 the list shown, 1 the hint line.
class TMessageBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TMessageBar(QWidget *parent = nullptr);
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

private:
    QLabel *m_panels[2];
};

class Tfmain : public Captionless<QWidget>
{
    Q_OBJECT
public:
    explicit Tfmain(QWidget *parent = nullptr);
    ~Tfmain() override;

    // The window's own hint, shown where the control under the mouse has none.
    static QString ownHint();

    QLabel *TopTitle;
    QToolButton *SpeedButton1;
    QPushButton *MinButn;
    QPushButton *BtnExit;
    QWidget *PnlTop;
    QToolButton *hAcuntBtn;
    QToolButton *hAddrBtn;
    QToolButton *UserBtn;
    QToolButton *ExeUpDate;
    QToolButton *HelpBtn;
    QToolButton *dDTZIP;
    QToolButton *DgaBtn;
    QToolButton *Hinfo;
    QToolButton *QuitBtn;
    QWidget *PnlCenter;
    QLabel *Image1;
    TMessageBar *msgBar;
    QTimer *SprTimer;
    QAction *Help1;

    void HelpBtnClick();
    // The about box, the maker's home and download pages, the update.
    void HinfoClick();
    void DgaBtnClick();
    void dDTZIPClick();
    void ExeUpDateClick();
    // The update after the question and the connection test: settings for
    // the updater, download, check, then the updater and CloseForPatch.
    void DownloadUpdate();
    // Shrinks the window away under the wait window and closes it.
    void CloseForPatch();
    // Shows, once, what the updater left for the program it restarted.
    void ShowUpdateResult();
    void BtnExitClick();
    void MinButnClick();
    void SprTimerTimer();
    void StopDbServers();

    // Another copy of the program asked this one to come forward.
    void bringToFront();

protected:
    void formShow() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormResize();
    void ShowHintInStatusBar(const QString &hint);
    void AdjustHintWindow();
    // The smallest size at which every control and figure stays whole.
    QSize narrowestSize() const;
    // The page index of the docked list window; -1 while none is docked.
    int dockedListPage() const;
};

// The one main window, created first by the start-up.
extern Tfmain *fmain;
