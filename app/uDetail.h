#pragma once
// The account analysis fDetail: for the ledger list's date range, the sums
// of income and expense per account in a grid and as a bar chart, and
// behind one account its lines of the range. It only reads the database.
//
// The list window's analysis button (TfSubunt::BnSukBtnClick, defined in
// uDetail.cpp) opens it through ShowAccountAnalysis(), which takes what the
// window needs of the list window and of the main window as plain values.

#include "Captionless.h"
#include "DialogPlacement.h"

#include <QChartView>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPalette>
#include <QString>
#include <QStringList>

class QAction;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QValueAxis;
class RowModel;
class ChartCaption;
class ValueLegend;

// What the analysis reads of the ledger list: its range edits as they
// stand and its order (IndexA checked: ascending).
struct AnalysisRange {
    QString from;
    QString to;
    bool ascending = false;
};

// The bar chart of the account sums: a framed title above the plot, one
// red bar per account, and beside the plot a legend of its own that lists
// each bar's label with its value.
class TAccountChart : public QChartView
{
    Q_OBJECT
public:
    explicit TAccountChart(QWidget *parent = nullptr);

    void clearBars();
    // Appends a bar; a label may repeat (or be empty) and still gets a bar of its own.
    void addBar(double value, const QString &label);

    QString titleText() const;
    // The series that holds the bars (one set, one value per account).
    QBarSeries *series() const { return m_series; }
    // The bar labels in order, as the legend and the axis show them.
    QStringList labels() const { return m_labels; }
    // The legend's lines: each label with its value text.
    QList<QPair<QString, QString>> legendEntries() const;
    // Where the legend stands, in the chart's coordinates.
    QRectF legendRect() const;
    // The legend: a line per bar, scrolled when they do not all fit.
    QTreeWidget *legend() const;
    // Whether the bars' names stand under them (only where they fit).
    bool barLabelsShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QBarSeries *m_series;
    QBarSet *m_set;
    QBarCategoryAxis *m_categories;
    QValueAxis *m_values;
    ChartCaption *m_caption;
    ValueLegend *m_legend;
    QStringList m_labels;
};

class TfDetail : public Captionless<QDialog>
{
    Q_OBJECT
public:
    // owner: the window it stands over (the main window), or nullptr.
    explicit TfDetail(const AnalysisRange &range, QWidget *owner = nullptr);
    ~TfDetail() override;

    QLabel *TopTitle;
    QToolButton *iconBtn;
    QPushButton *mExit0;
    QTableView *AuntGrd;
    QStackedWidget *nPage;
    QWidget *sht0;
    QWidget *sht1;
    TAccountChart *gChart;
    QToolButton *gDetail;
    QToolButton *ExitBtn0;
    QLabel *nPnel;
    QToolButton *ExitBtn1;
    QTableView *DetailGrid;
    QAction *Help1;

    // The account sums (GNAME, INMONY, OTMONY, GCD2, calculated sMony) and
    // the lines of one account (IDAY, calculated mTg, JKYU, INMONY, OTMONY, ETC).
    RowModel *qHAntSum;
    RowModel *qDetail;

    void mExit0Click();
    void ExitBtn1Click();
    void gDetailClick();
    // Keys of the two grids; true when the key was used up.
    bool AuntGrdKeyDown(int key);
    bool DetailGridKeyDown(int key);
    void Help1Click();

protected:
    void formShow() override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormResize();
    void FormClose();
    void setAccountGridGreyed(bool greyed);

    AnalysisRange m_range;
    QPalette m_accountGridPalette;
};

// The analysis while it is open; nullptr otherwise.
extern TfDetail *fDetail;

// Creates the analysis for range over the main window's centre panel
// (centrePanel: its position inside the main window), shows it modally and
// returns when it is closed. owner: the main window, or nullptr.
void ShowAccountAnalysis(const AnalysisRange &range, const MainWindowBox &main, const QPoint &centrePanel,
                         QWidget *owner);
