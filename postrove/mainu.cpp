#include "mainu.h"

#include "EllipsisIcon.h"
#include "MoveText.h"
#include "PlatformInfo.h"
#include "PostalModel.h"
#include "ProgramFolder.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

Tmainf *mainf = nullptr;

namespace {

const QColor kFormColor(0xD9, 0xD8, 0xCC);  // light grey-beige
const QColor kStripColor(0x0D, 0x5A, 0x84); // dark blue
constexpr int kTitleHeight = 21;
constexpr int kCoolBarHeight = 29;

void putOnClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void fill(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(role, color);
    widget->setPalette(pal);
}

QToolButton *flatButton(QWidget *parent, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icon);
    return button;
}

// The grid's indicator column: a marker on the current row.
class IndicatorHeader final : public QHeaderView
{
public:
    explicit IndicatorHeader(QWidget *parent)
        : QHeaderView(Qt::Vertical, parent)
    {
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The base leaves the painter clipped to nothing: keep our own state.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const auto *view = qobject_cast<const QAbstractItemView *>(parentWidget());
        if (!view || view->currentIndex().row() != logicalIndex)
            return;
        const int cy = rect.center().y();
        const int cx = rect.center().x();
        const QPoint arrow[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(arrow, 3);
        painter->restore();
    }
    QSize sectionSizeFromContents(int) const override { return {12, defaultSectionSize()}; }
};

} // namespace

Tmainf::Tmainf(QWidget *parent)
    : Captionless<QDialog>(parent)
{
    setObjectName(QStringLiteral("mainf"));
    QFont formFont(QStringLiteral("굴림"));
    formFont.setPixelSize(12);
    setFont(formFont);
    setAutoFillBackground(true);
    fill(this, QPalette::Window, kFormColor);
    resize(446, 843);

    TopTitle = new QWidget(this);
    TopTitle->setObjectName(QStringLiteral("TopTitle"));
    TopTitle->setAutoFillBackground(true);
    fill(TopTitle, QPalette::Window, kStripColor);

    iconBtn = flatButton(TopTitle, style()->standardIcon(QStyle::SP_FileDialogContentsView));
    iconBtn->setObjectName(QStringLiteral("iconBtn"));
    iconBtn->setGeometry(1, 2, 19, 19);

    TopLabel = new QLabel(QStringLiteral(" 전국우편번호열람 (cds) "), TopTitle);
    TopLabel->setObjectName(QStringLiteral("TopLabel"));
    TopLabel->setGeometry(33, 4, 135, 12);
    TopLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fill(TopLabel, QPalette::WindowText, Qt::yellow);

    mExit0 = flatButton(TopTitle, style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    mExit0->setObjectName(QStringLiteral("mExit0"));
    mExit0->resize(21, 19);
    connect(mExit0, &QToolButton::clicked, this, [this] { guarded([this] { mExit0Click(); }); });

    mColBar = new QFrame(this);
    mColBar->setObjectName(QStringLiteral("mColBar"));
    mColBar->setFrameShape(QFrame::StyledPanel);

    TopPnl = new QWidget(mColBar);
    TopPnl->setObjectName(QStringLiteral("TopPnl"));
    TopPnl->setGeometry(11, 2, 429, 25);

    RxLabel1 = new QLabel(QStringLiteral("검색"), TopPnl);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setGeometry(3, 6, 29, 13);

    sdong = new QLineEdit(TopPnl);
    sdong->setObjectName(QStringLiteral("sdong"));
    sdong->setGeometry(31, 2, 152, 21);
    QAction *sdongButton = sdong->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    connect(sdongButton, &QAction::triggered, this, [this] { guarded([this] { sdongButtonClick(); }); });
    // Enter searches; the key itself goes on as before.
    connect(sdong, &QLineEdit::returnPressed, this, [this] { guarded([this] { sdongButtonClick(); }); });

    MoveText1 = new TMoveText(TopPnl);
    MoveText1->setObjectName(QStringLiteral("MoveText1"));
    MoveText1->setGeometry(187, 6, 199, 13);
    MoveTextEngine &hint = MoveText1->engine();
    hint.setItems({QStringLiteral("☜ 검색하고자 하는 구, 동, 리를 입력하세요")});
    hint.setSteps(80);
    hint.setSpeed(100);
    hint.setContinuous(false);
    hint.setAlignment(taCenter);
    MoveText1->setColor(kFormColor);
    QFont hintFont(QStringLiteral("굴림"));
    hintFont.setPixelSize(12);
    MoveText1->setFont(hintFont);
    fill(MoveText1, QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy

    mClose = flatButton(TopPnl, style()->standardIcon(QStyle::SP_DialogCloseButton));
    mClose->setObjectName(QStringLiteral("mClose"));
    mClose->setGeometry(402, 1, 26, 24);
    connect(mClose, &QToolButton::clicked, this, [this] { guarded([this] { mExit0Click(); }); });

    QPost = new PostalModel(this);
    QPost->setObjectName(QStringLiteral("QPost"));

    RxDBGrid = new QTableView(this);
    RxDBGrid->setObjectName(QStringLiteral("RxDBGrid"));
    RxDBGrid->setVerticalHeader(new IndicatorHeader(RxDBGrid));
    RxDBGrid->setModel(QPost);
    RxDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RxDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid->setShowGrid(true);
    RxDBGrid->setWordWrap(false);
    RxDBGrid->setTabKeyNavigation(false);
    QHeaderView *rows = RxDBGrid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(RxDBGrid->fontMetrics().height() + 4);
    rows->setFixedWidth(12);
    QHeaderView *titles = RxDBGrid->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    // 50 pixels hold the code in the original face; ours may be wider.
    RxDBGrid->setColumnWidth(PostalModel::PostNoColumn,
                             std::max(50, RxDBGrid->fontMetrics().horizontalAdvance(QStringLiteral("000-000")) + 8));
    RxDBGrid->setColumnWidth(PostalModel::AddressColumn, 330);
    RxDBGrid->setColumnWidth(PostalModel::DddColumn, 64);
    // The selected row stays marked while the search edit has the focus.
    QPalette gridPalette = RxDBGrid->palette();
    gridPalette.setColor(QPalette::Inactive, QPalette::Highlight, gridPalette.color(QPalette::Active, QPalette::Highlight));
    gridPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         gridPalette.color(QPalette::Active, QPalette::HighlightedText));
    RxDBGrid->setPalette(gridPalette);
    connect(RxDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, rows->viewport(),
            [rows] { rows->viewport()->update(); });
    RxDBGrid->installEventFilter(this);
    RxDBGrid->viewport()->installEventFilter(this);

    setTabOrder(sdong, RxDBGrid);
    FormResize();
}

Tmainf::~Tmainf() = default;

void Tmainf::done(int result)
{
    if (!m_picked)
        guarded([] { putOnClipboard(kNoPick.toString()); });
    Captionless<QDialog>::done(result);
}

void Tmainf::resizeEvent(QResizeEvent *event)
{
    Captionless<QDialog>::resizeEvent(event);
    guarded([this] { FormResize(); });
}

void Tmainf::closeEvent(QCloseEvent *event)
{
    guarded([this] { FormClose(); });
    Captionless<QDialog>::closeEvent(event);
}

bool Tmainf::eventFilter(QObject *watched, QEvent *event)
{
    bool handled = false;
    if (event->type() == QEvent::KeyPress && watched == RxDBGrid) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { RxDBGridDblClick(); });
            handled = true;
        } else if (key == Qt::Key_Insert) {
            handled = true; // the list takes no new rows
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == RxDBGrid->viewport()) {
        guarded([this] { RxDBGridDblClick(); });
        handled = true;
    }
    return handled || Captionless<QDialog>::eventFilter(watched, event);
}

void Tmainf::FormShow()
{
    resize(width(), height() - PlatformInfo::captionHeight());
    putOnClipboard(kNoPick.toString());
    // A file that cannot be read leaves the list empty; the error box
    // comes from the guard around this handler.
    QPost->open(programFile(QStringLiteral("post.cds")));
    if (QPost->rowCount() > 0)
        RxDBGrid->setCurrentIndex(QPost->index(0, 0));
    sdong->setFocus();
}

void Tmainf::FormResize()
{
    TopTitle->setGeometry(0, 0, width(), kTitleHeight);
    mExit0->move(width() - 25, 1);
    mColBar->setGeometry(0, kTitleHeight, width(), kCoolBarHeight);
    mClose->move(width() - 50, mClose->y());
    RxDBGrid->setGeometry(0, kTitleHeight + kCoolBarHeight, 444, std::max(0, height() - kTitleHeight - kCoolBarHeight));
}

void Tmainf::FormClose()
{
    QPost->close();
}

void Tmainf::sdongButtonClick()
{
    QPost->search(sdong->text());
    if (QPost->rowCount() > 0) {
        RxDBGrid->setCurrentIndex(QPost->index(0, 0));
        RxDBGrid->scrollToTop();
    }
    RxDBGrid->setFocus();
}

void Tmainf::RxDBGridDblClick()
{
    // With no row listed there is nothing to pick: "Non" stays.
    const QString answer = QPost->pickTextAt(RxDBGrid->currentIndex().row());
    if (answer != kNoPick) {
        putOnClipboard(answer);
        m_picked = true;
    }
    QPost->close();
    close();
}

void Tmainf::mExit0Click()
{
    close(); // answers "Non" on the way out
}
