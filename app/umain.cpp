/*
 * Builds the main window by hand: a title strip, a top bar of text and picture buttons, a centre
 * panel with a picture, and a two-panel status bar, all placed from the window's width and height
 * in FormResize. The constructor builds and wires the widgets, then FormCreate installs an
 * application-wide event filter. Through that filter, every Enter and Leave sends the nearest
 * status tip, found by statusHintFor, to the status line. formShow sizes and centres the window,
 * starts the database server and arms a 700 ms single-shot timer whose handler connects the
 * database. Button hints are "short|long" strings that setHint splits.
 */
#include "umain.h"
#include "FormKit.h"
#include "PlatformInfo.h"
#include "ProcessViewer.h"
#include "RegistryStore.h"
#include "ServerSetup.h"
#include "SqlWaitCursor.h"
#include "TrundLib.h"
#include "dMdul.h"
#include "uInPut.h"
#include "uSubUnt.h"
#include "untHeader.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

Tfmain *fmain = nullptr;

namespace {

using FormKit::kFontName;

QIcon picture(const QString &name)
{
    // Resolves only after loadPictures has registered the resources, which is why the constructor
    // calls it before building any widget.
    return QIcon(QStringLiteral(":/images/") + name);
}

void paint(QWidget *widget, const QColor &background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    // Without auto-fill a child widget does not paint its Window role, so the colour would never
    // show.
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A button of the top bar; flat ones show their frame only under the mouse.
QToolButton *topBarButton(QWidget *bar, const QRect &place, bool flat)
{
    auto *button = new QToolButton(bar);
    button->setGeometry(place);
    button->setAutoRaise(flat);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(20, 20));
    return button;
}

QToolButton *pictureButton(QWidget *bar, const QString &pictureName, int width = 26, bool flat = true)
{
    // The x of 0 is temporary: FormResize moves every picture button to its place counted from the
    // right edge.
    QToolButton *button = topBarButton(bar, QRect(0, 6, width, 28), flat);
    button->setIcon(picture(pictureName));
    return button;
}

QToolButton *textButton(QWidget *bar, const QString &caption, int left)
{
    // Text buttons keep this left edge; FormResize never moves them, so they stay anchored to the
    // left.
    QToolButton *button = topBarButton(bar, QRect(left, 8, 60, 22), false);
    button->setText(caption);
    return button;
}

} // namespace

void setHint(QWidget *control, const QString &hint, bool withTooltip)
{
    // Only the first '|' splits. Example: "About|host  Help [F1]" with withTooltip false gives
    // status tip "host  Help [F1]" and no tooltip, while "가계부|가계부를 작성합니다." gives tooltip "가계부".
    const qsizetype bar = hint.indexOf(u'|');
    const QString shortPart = bar < 0 ? hint : hint.left(bar);
    const QString longPart = bar < 0 ? hint : hint.mid(bar + 1);
    control->setStatusTip(longPart);
    control->setToolTip(withTooltip ? shortPart : QString());
}

QString statusHintFor(const QWidget *control)
{
    // Walks up the parents but stops at the enclosing window, so a control without a hint falls
    // back to Tfmain's own status tip (ownHint); a null control gives an empty text.
    for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!w->statusTip().isEmpty())
            return w->statusTip();
    }
    return {};
}

QString helpPageFor(int listPage)
{
    // Pages other than 0 and 1 give an empty name, and HelpBtnClick then opens nothing.
    switch (listPage) {
    case -1: return QStringLiteral("pelvamain.htm");
    case 0: return QStringLiteral("pelvaaunt.htm");
    case 1: return QStringLiteral("pelvaaddr.htm");
    default: return {};
    }
}

TMessageBar::TMessageBar(QWidget *parent)
    : QStatusBar(parent)
{
    m_panels[0] = new QLabel(QStringLiteral("가계부"), this);
    m_panels[0]->setFixedWidth(55);
    m_panels[0]->setAlignment(Qt::AlignCenter);
    m_panels[0]->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panels[1] = new QLabel(this);
    m_panels[1]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Permanent widgets stay visible when showMessage puts up a temporary message; panel 1 gets
    // stretch 1 and takes the width left beside the fixed 55 pixels of panel 0.
    addPermanentWidget(m_panels[0]);
    addPermanentWidget(m_panels[1], 1);
}

QString TMessageBar::panelText(int index) const
{
    // index is 0 or 1, the two panels built in the constructor.
    return m_panels[index]->text();
}

void TMessageBar::setPanelText(int index, const QString &text)
{
    m_panels[index]->setText(text);
}

// The pictures are linked in from a static library: register them by hand.
static void loadPictures()
{
    Q_INIT_RESOURCE(app);
}

Tfmain::Tfmain(QWidget *parent)
    : Captionless<QWidget>(parent)
{
    loadPictures();
    setWindowTitle(QStringLiteral("가계부 Pelvaro "));
    setWindowIcon(picture(QStringLiteral("pelvaro.png")));
    setFont(QFont(kFontName, 9));
    // The window's own status tip is what statusHintFor returns for any control with no hint of
    // its own.
    setStatusTip(ownHint());
    resize(964, 670);

    TopTitle = new QLabel(QStringLiteral("       가계부 Pelvaro "), this);
    paint(TopTitle, QColor(28, 73, 179));
    {
        QPalette palette = TopTitle->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        TopTitle->setPalette(palette);
        QFont bold(kFontName, 9);
        bold.setBold(true);
        TopTitle->setFont(bold);
    }
    TopTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The icon on the title strip does nothing; pressing it drags the window.
    SpeedButton1 = new QToolButton(TopTitle);
    SpeedButton1->setGeometry(4, 1, 23, 22);
    SpeedButton1->setIcon(windowIcon());
    SpeedButton1->setIconSize(QSize(18, 18));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Mouse buttons, as a caption's are: the keyboard never lands on them.
    MinButn = new QPushButton(QStringLiteral("－"), this);
    MinButn->resize(22, 21);
    MinButn->setFocusPolicy(Qt::NoFocus);
    BtnExit = new QPushButton(QStringLiteral("ｘ"), this);
    BtnExit->resize(22, 21);
    BtnExit->setFocusPolicy(Qt::NoFocus);

    PnlTop = new QWidget(this);
    hAcuntBtn = textButton(PnlTop, QStringLiteral("가계부"), 7);
    setHint(hAcuntBtn, QStringLiteral("가계부|가계부를 작성합니다."), true);
    hAddrBtn = textButton(PnlTop, QStringLiteral("주소록"), 69);
    UserBtn = pictureButton(PnlTop, QStringLiteral("user.png"));
    setHint(UserBtn, QStringLiteral("사용자기록|프로그램 사용자 정보를 기록합니다."), true);
    ExeUpDate = pictureButton(PnlTop, QStringLiteral("update.png"));
    setHint(ExeUpDate, QStringLiteral("파일패치| Trundelby 서브에 있는 실행 파일로 패치합니다."), true);
    HelpBtn = pictureButton(PnlTop, QStringLiteral("help.png"));
    setHint(HelpBtn, QStringLiteral("도움말|도움말 게시판을 보여줍니다."), true);
    dDTZIP = pictureButton(PnlTop, QStringLiteral("download.png"));
    setHint(dDTZIP, QStringLiteral("download|Trundelby 홈페이지 자료실...."), true);
    DgaBtn = pictureButton(PnlTop, QStringLiteral("home.png"));
    // This hint has no '|', so tooltip and status tip are both the host followed by a space.
    setHint(DgaBtn, webHost() + u' ', true);
    Hinfo = pictureButton(PnlTop, QStringLiteral("about.png"));
    {
        QIcon icon = Hinfo->icon();
        icon.addFile(QStringLiteral(":/images/about_disabled.png"), {}, QIcon::Disabled);
        Hinfo->setIcon(icon);
    }
    setHint(Hinfo, QStringLiteral("About|") + webHost() + QStringLiteral("  Help [F1]"), false);
    QuitBtn = pictureButton(PnlTop, QStringLiteral("quit.png"), 29, false);

    PnlCenter = new QWidget(this);
    paint(PnlCenter, QColor(31, 124, 209));
    Image1 = new QLabel(PnlCenter);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/image1.png")));
    // The label is sized to the pixmap so that FormResize centres the picture itself.
    Image1->resize(Image1->pixmap().size());

    msgBar = new TMessageBar(this);

    SprTimer = new QTimer(this);
    // Started once by formShow, so the database is connected 700 ms after the window is shown,
    // once the server started there has had that long.
    SprTimer->setSingleShot(true);
    SprTimer->setInterval(700);
    connect(SprTimer, &QTimer::timeout, this, &Tfmain::SprTimerTimer);

    // F1 anywhere in the window; the item itself is never shown.
    Help1 = new QAction(QStringLiteral("도움말(Help)"), this);
    Help1->setShortcut(Qt::Key_F1);
    Help1->setShortcutContext(Qt::WindowShortcut);
    addAction(Help1);
    connect(Help1, &QAction::triggered, this, &Tfmain::HelpBtnClick);

    connect(HelpBtn, &QToolButton::clicked, this, &Tfmain::HelpBtnClick);
    connect(Hinfo, &QToolButton::clicked, this, &Tfmain::HinfoClick);
    connect(DgaBtn, &QToolButton::clicked, this, &Tfmain::DgaBtnClick);
    connect(dDTZIP, &QToolButton::clicked, this, &Tfmain::dDTZIPClick);
    connect(ExeUpDate, &QToolButton::clicked, this, &Tfmain::ExeUpDateClick);
    connect(hAcuntBtn, &QToolButton::clicked, this, [] { hAcuntBtnClick(); });
    connect(hAddrBtn, &QToolButton::clicked, this, [] { hAddrBtnClick(); });
    connect(UserBtn, &QToolButton::clicked, this, [] { UserBtnClick(); });
    connect(BtnExit, &QPushButton::clicked, this, &Tfmain::BtnExitClick);
    // The framed quit button and the caption's ｘ both close the window the same way.
    connect(QuitBtn, &QToolButton::clicked, this, &Tfmain::BtnExitClick);
    connect(MinButn, &QPushButton::clicked, this, &Tfmain::MinButnClick);

    FormCreate();
    // The children did not exist at the earlier resize(), so they are laid out here once for the
    // 964×670 size.
    FormResize();
}

Tfmain::~Tfmain() = default;

QString Tfmain::ownHint()
{
    return QStringLiteral("Trundelby ") + webHost() + QStringLiteral("  도움말 <F1>");
}

void Tfmain::FormCreate()
{
    // Installed on the application, the filter sees Enter and Leave of the widgets of every
    // window, including dialogs, not only of this one.
    qApp->installEventFilter(this);
    ShowHintInStatusBar(ownHint());
    AdjustHintWindow();
    setSqlWaitCursor(QCursor(Qt::WaitCursor));
}

void Tfmain::ShowHintInStatusBar(const QString &hint)
{
    msgBar->setPanelText(1, u' ' + hint);
}

void Tfmain::AdjustHintWindow()
{
    QToolTip::setFont(QFont(kFontName, 9));
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(254, 254, 245));
    // QToolTip's palette and font are application-wide, so every tooltip gets this colour.
    QToolTip::setPalette(palette);
}

bool Tfmain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only the title strip drags the window; presses on the panels and the
    // status bar end there.
    if (type == QEvent::MouseButtonPress && (watched == PnlTop || watched == PnlCenter || watched == msgBar))
        return true;
    if ((type == QEvent::Enter || type == QEvent::Leave) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // Tooltip windows are skipped; otherwise the mouse passing onto a tooltip would replace
        // the hint of the control beneath it.
        if (widget->window()->windowType() != Qt::ToolTip) {
            // Leaving a control puts the mouse over its parent (a sibling
            // entered right after takes over); leaving a window, over none.
            const QWidget *under = type == QEvent::Enter ? widget
                : widget->isWindow()                     ? nullptr
                                                         : widget->parentWidget();
            // Example: leaving hAcuntBtn gives its parent PnlTop, which has no status tip, so the
            // line falls back to ownHint().
            ShowHintInStatusBar(statusHintFor(under));
        }
    }
    return Captionless<QWidget>::eventFilter(watched, event);
}

void Tfmain::formShow()
{
    // A fixed size on the desktops that had it; otherwise the size grip of
    // the status bar resizes the frameless window.
    const bool fixedSize = IsVistaOr7();
    msgBar->setSizeGripEnabled(!fixedSize);

    // The window has no caption of its own.
    resize(width(), height() - PlatformInfo::captionHeight());

    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    // Centres on the pre-resize size and sits 25 px above the middle. On a 1920-wide screen a
    // 964-wide window gets left 478, and after the 970 resize it lies 3 px right of centre.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2 - 25);

    if (fixedSize) {
        setFixedSize(970, 700);
    } else {
        // Computed at the current width; the result does not depend on it, since UserBtn sits a
        // fixed 200 px from the right edge.
        setMinimumSize(narrowestSize());
        resize(970, 700);
    }

    // The server is started before the timer, so it has the timer's 700 ms before the connection
    // is attempted.
    startDbServer(processViewer(), serverPaths(), IsWow64());
    SprTimer->start();
    PnlCenter->setFocus();
    // A zero delay runs it from the event loop, after the window has appeared.
    QTimer::singleShot(0, this, &Tfmain::ShowUpdateResult);
}

void Tfmain::resizeEvent(QResizeEvent *event)
{
    Captionless<QWidget>::resizeEvent(event);
    FormResize();
}

void Tfmain::FormResize()
{
    const int w = width();
    const int h = height();
    // Rows: title 26, top bar 36, status bar 30; the centre gets the rest, clamped at 0. For h =
    // 700 it is 608 high from y 62.
    TopTitle->setGeometry(0, 0, w, 26);
    PnlTop->setGeometry(0, 26, w, 36);
    msgBar->setGeometry(0, h - 30, w, 30);
    PnlCenter->setGeometry(0, 62, w, std::max(0, h - 62 - 30));

    BtnExit->move(w - 29, 1);
    MinButn->move(w - 48, 1);
    // Array order sets the slots, 27 px apart from the right: with w = 970, QuitBtn is at 932 and
    // UserBtn at 770.
    QToolButton *const fromRight[] = {QuitBtn, Hinfo, DgaBtn, dDTZIP, HelpBtn, ExeUpDate, UserBtn};
    for (int i = 0; i < 7; ++i)
        fromRight[i]->move(w - 38 - 27 * i, fromRight[i]->y());

    // Centred in the panel, then 50 px lower; narrowestSize allows for this offset.
    Image1->move((PnlCenter->width() - Image1->width()) / 2, (PnlCenter->height() - Image1->height()) / 2 + 50);
}

QSize Tfmain::narrowestSize() const
{
    // The top bar's text buttons clear of its picture buttons, the list
    // window's tool panels whole; the picture whole in the centre panel,
    // where it stands 50 pixels below the middle.
    constexpr int gap = 4;
    // hAddrBtn ends at 128, giving 129 + 4, plus the 200 px that the picture buttons take from
    // UserBtn to the right edge: 333 in all.
    const int topBar = hAddrBtn->geometry().right() + 1 + gap + (width() - UserBtn->x());
    const int height = TopTitle->height() + PnlTop->height() + msgBar->height() + Image1->height() + 2 * 50;
    // Width is the wider of the top bar and the list window; height adds the three bars to the
    // picture with 50 px above and below.
    return {std::max(topBar, narrowestListWindow()), height};
}

int Tfmain::dockedListPage() const
{
    // The list window, docked into PnlCenter, decides the page by its own
    // page index.
    return fSubunt ? fSubunt->nPage->currentIndex() : -1;
}

void Tfmain::HelpBtnClick()
{
    guarded([this] {
        const QString page = helpPageFor(dockedListPage());
        if (!page.isEmpty())
            ShowWebHelp(page);
    });
}

void Tfmain::BtnExitClick()
{
    guarded([this] { close(); });
}

void Tfmain::MinButnClick()
{
    guarded([this] { showMinimized(); });
}

void Tfmain::SprTimerTimer()
{
    guarded([this] {
        SprTimer->stop();
        // The program folder's DbData/hAcunt.gdb unless Pelvaro.ini names
        // another target.
        dMf->setDatabasePath(TdMf::configuredTarget());
        // The four callables are, in order: open the write connection, test it, set up the
        // database server through the registry, and stop the servers.
        connectDatabase({
            [] { dMf->connectWrite(); },
            [] { return dMf->isWriteConnected(); },
            [] {
                RegistryStore registry;
                SetUpDbServer(registry, IsVistaOr7());
            },
            [this] { StopDbServers(); },
        });
    });
}

void Tfmain::StopDbServers()
{
    ::StopDbServers(processViewer(), serverPaths(), IsWow64());
}

void Tfmain::bringToFront()
{
    guarded([this] {
        if (isMinimized()) {
            // Clearing the minimized flag before show() restores the window; a window that is not
            // minimized only needs raising and activating.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
        } else {
            raise();
            activateWindow();
        }
    });
}
