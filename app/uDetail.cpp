#include "uDetail.h"

#include "AnalysisLogic.h"
#include "dMdul.h"
#include "FormKit.h"
#include "MainWindowBox.h"
#include "MakerCall.h"
#include "MaskEdit.h"
#include "PlatformInfo.h"
#include "RowModel.h"
#include "TrundLib.h"
#include "umain.h"
#include "uSubUnt.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>
#include <QGraphicsLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

TfDetail *fDetail = nullptr;

// The pictures are linked in from a static library: register them by hand.
static void loadDetailPictures()
{
    Q_INIT_RESOURCE(app);
}

namespace {

using namespace FormKit;

const QColor kGreyText(0x80, 0x80, 0x80);
const QString kAnalysisFault = QStringLiteral("분석 자료를 읽을 수 없습니다.");
const QColor kBarColour(0xFF, 0x00, 0x00);
constexpr int kCaptionGap = 6; // between the chart's title and the plot
constexpr int kNameRoom = 4;   // beside a bar's upright name: its margins and a gap
constexpr int kLegendGap = 8;  // between the plot and the legend

QIcon picture(const QString &name)
{
    return QIcon(QStringLiteral(":/detail/") + name);
}

QToolButton *speedButton(QWidget *parent, const QRect &place, const QString &pictureName, bool flat)
{
    auto *button = new QToolButton(parent);
    button->setGeometry(place);
    button->setIcon(picture(pictureName));
    button->setIconSize(QSize(place.width() - 6, place.height() - 6));
    button->setAutoRaise(flat);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void setBaseColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

// A read-only grid with whole-row selection that stays visible without focus.
void setUpGrid(QTableView *grid, RowModel *model, const QColor &colour)
{
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setHighlightSections(false);
    setBaseColour(grid, colour);
    QPalette palette = grid->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    grid->setPalette(palette);

    // The grid's current row is the list's cursor, both ways.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex &current) {
                         if (current.isValid())
                             model->setCurrentRow(current.row());
                     });
    QObject::connect(model, &RowModel::currentRowChanged, grid, [grid, model](int row) {
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->setCurrentIndex(model->index(row, 0));
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid, model] {
        if (model->currentRow() >= 0)
            grid->setCurrentIndex(model->index(model->currentRow(), 0));
    });
}

void setColumn(QTableView *grid, RowModel *model, const QString &name, const QString &title, int width)
{
    const int column = model->columnIndex(name);
    model->setColumnTitle(column, title);
    grid->setColumnWidth(column, width);
}

// The distance between the value axis's marks: 1, 2 or 5 times a power
// of ten, giving about five marks up to highest.
double valueStep(double highest)
{
    if (!(highest > 0))
        return 1;
    const double rough = highest / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough)
            return factor * power;
    }
    return 10 * power;
}

// The value the legend shows beside a label: grouped whole units.
QString legendValueText(double value)
{
    const QString text = formatAmount(value);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

// The chart's title in a frame, centred above the plot.
class ChartCaption : public QGraphicsItem
{
public:
    explicit ChartCaption(QGraphicsItem *parent)
        : QGraphicsItem(parent)
        , m_font(pixelFont(16, true))
    {
    }

    void setText(const QString &text)
    {
        prepareGeometryChange();
        m_text = text;
    }
    QString text() const { return m_text; }

    QRectF boundingRect() const override
    {
        const QFontMetrics metrics(m_font);
        return QRectF(0, 0, metrics.horizontalAdvance(m_text) + 12, metrics.height() + 6);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF box = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
        painter->setFont(m_font);
        painter->setPen(Qt::blue);
        painter->drawText(boundingRect(), Qt::AlignCenter, m_text);
    }

private:
    QFont m_font;
    QString m_text;
};

// The legend beside the plot: one line per bar with a swatch of the bar's
// colour, the label and, right-aligned in a column of their own, the
// values. It is as wide as its widest line and as high as the chart lets
// it be; lines beyond that height are reached by scrolling.
class ValueLegend : public QTreeWidget
{
public:
    explicit ValueLegend(QWidget *parent)
        : QTreeWidget(parent)
    {
        setColumnCount(2);
        setHeaderHidden(true);
        setRootIsDecorated(false);
        setIndentation(0);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setFont(pixelFont(12));
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::Text, Qt::black);
        setPalette(colours);
        header()->setSectionResizeMode(QHeaderView::Fixed);
        header()->setStretchLastSection(false);
        hide();
    }

    void clearEntries()
    {
        clear();
        hide();
    }

    void addEntry(const QString &label, const QString &value, const QColor &swatch)
    {
        auto *item = new QTreeWidgetItem(this, {label, value});
        item->setIcon(0, swatchIcon(swatch));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Every line whole, the values a gap off the labels.
        setColumnWidth(0, sizeHintForColumn(0) + kValueGap);
        setColumnWidth(1, sizeHintForColumn(1));
        show();
    }

    QList<QPair<QString, QString>> entries() const
    {
        QList<QPair<QString, QString>> result;
        for (int i = 0; i < topLevelItemCount(); ++i)
            result.append({topLevelItem(i)->text(0), topLevelItem(i)->text(1)});
        return result;
    }

    // The width that shows every line whole, with room for the scroll bar.
    int naturalWidth() const
    {
        if (topLevelItemCount() == 0)
            return 0;
        return columnWidth(0) + columnWidth(1) + 2 * frameWidth()
            + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }

    // The height of all lines, or of height when that is less.
    int heightWithin(int height) const
    {
        const int rows = topLevelItemCount();
        const int all = rows > 0 ? rows * sizeHintForRow(0) + 2 * frameWidth() : 0;
        return std::min(all, std::max(0, height));
    }

private:
    static constexpr int kValueGap = 12;

    static QIcon swatchIcon(const QColor &colour)
    {
        QPixmap box(12, 8);
        box.fill(colour);
        QPainter painter(&box);
        painter.setPen(Qt::black);
        painter.drawRect(box.rect().adjusted(0, 0, -1, -1));
        return QIcon(box);
    }
};

// Made with its own chart, so that the view makes no default one.
TAccountChart::TAccountChart(QWidget *parent)
    : QChartView(new QChart, parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setRenderHint(QPainter::Antialiasing, false);

    QChart *chart = this->chart();
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(palette().color(QPalette::Window));
    chart->setDropShadowEnabled(false);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->hide();
    // Axis values grouped by thousands, as the amounts elsewhere.
    QLocale numbers;
    numbers.setNumberOptions(numbers.numberOptions() & ~QLocale::OmitGroupSeparator);
    chart->setLocale(numbers);
    chart->setLocalizeNumbers(true);

    m_set = new QBarSet(QStringLiteral("Bar"));
    // Red bars, lit from the left: the gradient spans each bar.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, QColor(150, 0, 0));
    gradient.setColorAt(0.4, QColor(255, 120, 120));
    gradient.setColorAt(1.0, QColor(200, 0, 0));
    m_set->setBrush(gradient);
    m_set->setPen(QPen(Qt::black, 1));

    m_series = new QBarSeries;
    m_series->append(m_set);
    m_series->setLabelsVisible(false);
    m_series->setBarWidth(0.7);
    chart->addSeries(m_series);

    m_categories = new QBarCategoryAxis;
    m_categories->setLabelsFont(pixelFont(11));
    m_categories->setLabelsAngle(-90); // whole names under narrow bars
    // A name is shown whole or not at all (relayout decides): one cut to a
    // mark tells nothing, and the legend names every bar.
    m_categories->setTruncateLabels(false);
    m_values = new QValueAxis;
    m_values->setLabelsFont(pixelFont(11));
    m_values->setLabelFormat(QStringLiteral("%.0f"));
    m_values->setRange(0, 1);
    chart->addAxis(m_categories, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);
    m_series->attachAxis(m_categories);
    m_series->attachAxis(m_values);

    m_caption = new ChartCaption(chart);
    m_caption->setText(QStringLiteral("계정과목별자료집계"));
    m_legend = new ValueLegend(this);

    connect(chart, &QChart::plotAreaChanged, this, [this] { relayout(); });
    relayout();
}

QString TAccountChart::titleText() const
{
    return m_caption->text();
}

void TAccountChart::clearBars()
{
    m_set->remove(0, m_set->count());
    m_categories->clear();
    m_labels.clear();
    // Nothing to measure: one step from 0, no repeated marks.
    m_values->setRange(0, 1);
    m_values->setTickCount(2);
    m_legend->clearEntries();
    relayout();
}

void TAccountChart::addBar(double value, const QString &label)
{
    // Categories must differ; a label seen before (an empty one of an
    // account without a title, say) gets invisible marks to tell it apart.
    QString category = label.isNull() ? QStringLiteral("") : label; // a null name would be refused
    while (m_categories->categories().contains(category))
        category += QChar(0x200B);
    m_set->append(value);
    m_categories->append(category);
    m_labels.append(label);

    double highest = 0;
    for (int i = 0; i < m_set->count(); ++i)
        highest = std::max(highest, m_set->at(i));
    const double step = valueStep(highest);
    const int steps = std::max(1, int(std::ceil(highest / step)));
    m_values->setRange(0, steps * step);
    m_values->setTickCount(steps + 1);

    m_legend->addEntry(label, legendValueText(value), kBarColour);
    relayout();
}

QRectF TAccountChart::legendRect() const
{
    if (m_legend->isHidden())
        return {};
    const QRect inViewport(viewport()->mapFromParent(m_legend->pos()), m_legend->size());
    return chart()->mapFromScene(mapToScene(inViewport)).boundingRect();
}

QList<QPair<QString, QString>> TAccountChart::legendEntries() const
{
    return m_legend->entries();
}

QTreeWidget *TAccountChart::legend() const
{
    return m_legend;
}

bool TAccountChart::barLabelsShown() const
{
    return m_categories->labelsVisible();
}

void TAccountChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    relayout();
}

// The title stands centred at the top, the legend at the right beside the
// plot: the chart's margins keep both clear of the axes.
void TAccountChart::relayout()
{
    QChart *c = chart();
    const QRectF area = c->rect();
    const QRectF caption = m_caption->boundingRect();
    const int legendWidth = m_legend->naturalWidth();
    const QMargins wanted(0, int(caption.height()) + kCaptionGap, legendWidth > 0 ? legendWidth + kLegendGap : 8, 0);
    if (c->margins() != wanted) {
        // New margins alone do not always lay the chart out again (not
        // once it was sized by its view): lay it out now. plotAreaChanged
        // brings us back here, with the margins as wanted.
        c->setMargins(wanted);
        if (QGraphicsLayout *layout = c->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    m_caption->setPos(std::max(0.0, (area.width() - caption.width()) / 2), 4);
    const QRectF plot = c->plotArea();

    // The names stand under their bars only where each bar leaves its name
    // the room of a line, with the label's own margins and a gap to the next.
    const int bars = int(m_labels.size());
    const qreal slot = bars > 0 ? plot.width() / bars : plot.width();
    m_categories->setLabelsVisible(slot >= QFontMetrics(m_categories->labelsFont()).height() + kNameRoom);

    const QPoint topLeft = viewport()->mapToParent(
        mapFromScene(c->mapToScene(QPointF(area.right() - legendWidth - kLegendGap / 2, plot.top()))));
    const int bottom = viewport()->mapToParent(mapFromScene(c->mapToScene(QPointF(0, area.bottom() - 4)))).y();
    m_legend->setGeometry(std::max(0, topLeft.x()), topLeft.y(), legendWidth,
                          m_legend->heightWithin(bottom - topLeft.y()));
}

TfDetail::TfDetail(const AnalysisRange &range, QWidget *owner)
    : Captionless<QDialog>(owner)
    , m_range(range)
{
    loadDetailPictures();
    setFont(QFont(kFontName, 9));
    setStatusTip(Tfmain::ownHint());
    setWindowIcon(picture(QStringLiteral("analysis.png")));
    resize(922, 539);

    TopTitle = new QLabel(this);
    {
        QPalette palette = TopTitle->palette();
        palette.setColor(QPalette::Window, QColor(0x0D, 0x5A, 0x84));
        palette.setColor(QPalette::WindowText, Qt::white);
        TopTitle->setPalette(palette);
        TopTitle->setAutoFillBackground(true);
    }
    TopTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The window's icon on the title strip does nothing; pressing it drags.
    iconBtn = speedButton(this, QRect(1, 2, 18, 19), QStringLiteral("analysis.png"), true);
    iconBtn->setAttribute(Qt::WA_TransparentForMouseEvents);

    mExit0 = new QPushButton(QStringLiteral("x"), this);
    mExit0->setGeometry(0, 2, 18, 18);
    mExit0->setFont(pixelFont(13, true));
    // A mouse button, as a caption's is; and Enter must never close the
    // window through a default button.
    mExit0->setFocusPolicy(Qt::NoFocus);
    mExit0->setAutoDefault(false);
    mExit0->setDefault(false);

    qHAntSum = new RowModel(this);
    qHAntSum->addStringColumn(QStringLiteral("GNAME"), 20);
    qHAntSum->addDoubleColumn(QStringLiteral("INMONY"), RowModel::DisplayFormat::Amount);
    qHAntSum->addDoubleColumn(QStringLiteral("OTMONY"), RowModel::DisplayFormat::Amount);
    qHAntSum->addIntegerColumn(QStringLiteral("GCD2"));
    qHAntSum->addCalculatedColumn(QStringLiteral("sMony"), 0, [](const RowModel &m, int row) {
        return QVariant(Analysis::barValue(m.number(row, QStringLiteral("INMONY")), m.number(row, QStringLiteral("OTMONY"))));
    });

    AuntGrd = new QTableView(this);
    // The grid colours 15662079 and 16646143 are Windows values (0xBBGGRR).
    setUpGrid(AuntGrd, qHAntSum, QColor(0xFF, 0xFB, 0xEE));
    setColumn(AuntGrd, qHAntSum, QStringLiteral("GNAME"), QStringLiteral("계 정 내 용"), 100);
    setColumn(AuntGrd, qHAntSum, QStringLiteral("INMONY"), QStringLiteral("수    입"), 80);
    setColumn(AuntGrd, qHAntSum, QStringLiteral("OTMONY"), QStringLiteral("지    출"), 80);
    AuntGrd->setColumnHidden(qHAntSum->columnIndex(QStringLiteral("GCD2")), true);
    AuntGrd->setColumnHidden(qHAntSum->columnIndex(QStringLiteral("sMony")), true);
    setHint(AuntGrd,
            QStringLiteral("계정에 대한 상세한 정보를 열람 할 때는 보고자하는 계정에서  마우스를 더블클릭합니다."), false);

    nPage = new QStackedWidget(this);
    sht0 = new QWidget;
    sht1 = new QWidget;
    nPage->addWidget(sht0);
    nPage->addWidget(sht1);

    gChart = new TAccountChart(sht0);
    setHint(gChart, QStringLiteral("계정별 수입＆지출 내역에 대한  그래프입니다."), false);
    gDetail = speedButton(gChart, QRect(3, 2, 25, 24), QStringLiteral("detail.png"), true);
    setHint(gDetail, QStringLiteral("상세내역|현재 계정그리드에 선택한 계정에 대한 상세 정보를 보여줍니다."), true);
    ExitBtn0 = speedButton(gChart, QRect(0, 2, 29, 27), QStringLiteral("exit.png"), false);
    setHint(ExitBtn0, QStringLiteral("닫기|Esc"), true);

    const QString detailHint = QStringLiteral("계정별 자료 세부집계화면....  닫기 Esc");
    nPnel = new QLabel(sht1);
    nPnel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nPnel->setAutoFillBackground(true);
    setHint(nPnel, detailHint, false);
    ExitBtn1 = speedButton(nPnel, QRect(0, 1, 29, 27), QStringLiteral("exit.png"), false);
    setHint(ExitBtn1, QStringLiteral("닫기|Esc"), true);

    qDetail = new RowModel(this);
    const int dayColumn = qDetail->addStringColumn(QStringLiteral("IDAY"), 10);
    const int markColumn = qDetail->addCalculatedColumn(QStringLiteral("mTg"), 2, [](const RowModel &m, int row) {
        return QVariant(Ledger::lineMark(m.number(row, QStringLiteral("INMONY")), m.number(row, QStringLiteral("OTMONY"))));
    });
    qDetail->addStringColumn(QStringLiteral("JKYU"), 45);
    qDetail->addDoubleColumn(QStringLiteral("INMONY"), RowModel::DisplayFormat::Amount);
    qDetail->addDoubleColumn(QStringLiteral("OTMONY"), RowModel::DisplayFormat::Amount);
    qDetail->addStringColumn(QStringLiteral("ETC"), 15);
    qDetail->setColumnAlignment(dayColumn, Qt::AlignCenter);
    qDetail->setColumnAlignment(markColumn, Qt::AlignCenter);

    DetailGrid = new QTableView(sht1);
    setUpGrid(DetailGrid, qDetail, QColor(0xFF, 0xFF, 0xFD));
    // A date is never cut short: the column widens when the font needs it.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 10;
    setColumn(DetailGrid, qDetail, QStringLiteral("IDAY"), QStringLiteral("날     짜"), std::max(70, dateWidth));
    setColumn(DetailGrid, qDetail, QStringLiteral("mTg"), QStringLiteral("◎"), 20);
    setColumn(DetailGrid, qDetail, QStringLiteral("JKYU"), QStringLiteral("적") + QString(25, u' ') + QStringLiteral("요"),
              300);
    setColumn(DetailGrid, qDetail, QStringLiteral("INMONY"), QStringLiteral("수     입"), 75);
    setColumn(DetailGrid, qDetail, QStringLiteral("OTMONY"), QStringLiteral("지     출"), 75);
    setColumn(DetailGrid, qDetail, QStringLiteral("ETC"), QStringLiteral("비    고"), 75);
    setHint(DetailGrid, detailHint, false);

    // F1 anywhere in the window; the item itself is never shown.
    Help1 = new QAction(QStringLiteral("도움말(Help)"), this);
    Help1->setShortcut(Qt::Key_F1);
    Help1->setShortcutContext(Qt::WindowShortcut);
    addAction(Help1);

    setTabOrder(mExit0, AuntGrd);
    setTabOrder(AuntGrd, nPage);

    connect(mExit0, &QPushButton::clicked, this, &TfDetail::mExit0Click);
    connect(ExitBtn0, &QToolButton::clicked, this, &TfDetail::mExit0Click);
    connect(ExitBtn1, &QToolButton::clicked, this, &TfDetail::ExitBtn1Click);
    connect(gDetail, &QToolButton::clicked, this, &TfDetail::gDetailClick);
    connect(AuntGrd, &QTableView::doubleClicked, this, &TfDetail::gDetailClick);
    connect(Help1, &QAction::triggered, this, &TfDetail::Help1Click);
    AuntGrd->installEventFilter(this);
    DetailGrid->installEventFilter(this);

    m_accountGridPalette = AuntGrd->palette();
    FormResize();
}

TfDetail::~TfDetail()
{
    if (fDetail == this)
        fDetail = nullptr;
}

void TfDetail::formShow()
{
    // The window has no caption of its own.
    resize(width(), height() - PlatformInfo::captionHeight());

    guardedAs(databaseFault(kAnalysisFault), [this] {
        const Ledger::Statement sums = Analysis::sumsStatement(m_range.from, m_range.to);
        dMf->openQuery(*qHAntSum, sums.sql, sums.bindings);
        gChart->clearBars();
        for (int row = 0; row < qHAntSum->rowCount(); ++row)
            gChart->addBar(qHAntSum->number(row, QStringLiteral("sMony")),
                           qHAntSum->text(row, QStringLiteral("GNAME")));
        qHAntSum->setCurrentRow(0);
    });

    nPage->setCurrentIndex(0);
    AuntGrd->setFocus();
}

void TfDetail::resizeEvent(QResizeEvent *event)
{
    Captionless<QDialog>::resizeEvent(event);
    FormResize();
}

void TfDetail::FormResize()
{
    const int w = width();
    const int h = height();
    constexpr int titleHeight = 22;
    constexpr int gridWidth = 297;
    TopTitle->setGeometry(0, 0, w, titleHeight);
    AuntGrd->setGeometry(0, titleHeight, gridWidth, std::max(0, h - titleHeight));
    const int pageWidth = std::max(0, w - gridWidth);
    const int pageHeight = std::max(0, h - titleHeight);
    nPage->setGeometry(gridWidth, titleHeight, pageWidth, pageHeight);
    gChart->setGeometry(0, 0, pageWidth, pageHeight);
    nPnel->setGeometry(0, 0, pageWidth, 30);
    DetailGrid->setGeometry(0, 30, std::max(0, nPage->width() - 1), std::max(0, pageHeight - 30));

    mExit0->move(w - 26, mExit0->y());
    ExitBtn0->move(w - AuntGrd->width() - 37, ExitBtn0->y());
    ExitBtn1->move(w - AuntGrd->width() - 37, ExitBtn1->y());
    iconBtn->raise();
    mExit0->raise();
}

void TfDetail::closeEvent(QCloseEvent *event)
{
    guarded([this] { FormClose(); });
    Captionless<QDialog>::closeEvent(event);
}

// The window is released once the close has finished; the opener then
// finds fDetail cleared.
void TfDetail::FormClose()
{
    qDetail->close();
    qHAntSum->close();
    if (fDetail == this)
        fDetail = nullptr;
    deleteLater();
}

void TfDetail::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window only from the account grid (AuntGrdKeyDown),
    // never through the dialog's own reject.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    Captionless<QDialog>::keyPressEvent(event);
}

bool TfDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == AuntGrd)
            return AuntGrdKeyDown(key);
        if (watched == DetailGrid)
            return DetailGridKeyDown(key);
    }
    return Captionless<QDialog>::eventFilter(watched, event);
}

void TfDetail::mExit0Click()
{
    guarded([this] { close(); });
}

void TfDetail::setAccountGridGreyed(bool greyed)
{
    if (greyed) {
        QPalette palette = m_accountGridPalette;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Text, kGreyText);
        AuntGrd->setPalette(palette);
    } else {
        AuntGrd->setPalette(m_accountGridPalette);
    }
    AuntGrd->setEnabled(!greyed);
}

void TfDetail::gDetailClick()
{
    guardedAs(databaseFault(kAnalysisFault), [this] {
        // With no account in the grid there is no code to ask for.
        const int row = qHAntSum->currentRow();
        if (row < 0)
            return;
        nPage->setCurrentIndex(1);
        setAccountGridGreyed(true);

        const Ledger::Statement lines = Analysis::detailStatement(qHAntSum->integer(row, QStringLiteral("GCD2")),
                                                                  m_range.from, m_range.to, m_range.ascending);
        qDetail->close();
        dMf->openQuery(*qDetail, lines.sql, lines.bindings);
        nPnel->setText(Analysis::detailHeader(qDetail->rowCount(), qHAntSum->text(row, QStringLiteral("GNAME")),
                                              qHAntSum->number(row, QStringLiteral("INMONY")),
                                              qHAntSum->number(row, QStringLiteral("OTMONY"))));
        DetailGrid->setFocus();
    });
}

void TfDetail::ExitBtn1Click()
{
    guarded([this] {
        nPage->setCurrentIndex(0);
        qDetail->close();
        setAccountGridGreyed(false);
        AuntGrd->setFocus();
    });
}

bool TfDetail::AuntGrdKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gDetailClick();
        return true;
    case Qt::Key_Escape:
        if (nPage->currentIndex() == 0)
            mExit0Click();
        return true;
    case Qt::Key_Insert:
        return true;
    default:
        return false;
    }
}

bool TfDetail::DetailGridKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        ExitBtn1Click();
        return true;
    case Qt::Key_Insert:
        return true;
    default:
        return false;
    }
}

void TfDetail::Help1Click()
{
    guarded([this] {
        switch (nPage->currentIndex()) {
        case 0: ShowWebHelp(QStringLiteral("pelvadetala.htm")); break;
        case 1: ShowWebHelp(QStringLiteral("pelvadetalb.htm")); break;
        default: break;
        }
    });
}

void ShowAccountAnalysis(const AnalysisRange &range, const MainWindowBox &main, const QPoint &centrePanel,
                         QWidget *owner)
{
    fDetail = new TfDetail(range, owner);
    // The close handler releases the window and clears fDetail, so this
    // finds nullptr; it frees only a window that was never closed.
    const auto release = qScopeGuard([] {
        delete fDetail;
        fDetail = nullptr;
    });
    fDetail->setGeometry(Analysis::windowGeometry(main, centrePanel));
    fDetail->TopTitle->setText(RepeatChar(u' ', 6) + QStringLiteral("계 정 과 목 내 용 분 석"));
    fDetail->exec();
}

void TfSubunt::BnSukBtnClick()
{
    guardedAs(databaseFault(kAnalysisFault), [this] {
        if (THAcunt->isEmpty())
            return;
        const AnalysisRange range{fAday->maskedText(), eAday->maskedText(), IndexA->isChecked()};
        ShowAccountAnalysis(range, mainWindowBox(fmain), fmain->PnlCenter->pos(), fmain);
    });
}
