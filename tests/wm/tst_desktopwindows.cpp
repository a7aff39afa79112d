// The program's windows on a real X server whose windows a window manager
// takes into frames of its own, as on a desktop: drop-down lists, message
// boxes and the label preview open next to the window they belong to, each
// place read from the server (not from what Qt believes); Tab keeps to the
// list window; boxes are not hidden under the wait strip or, for a second
// copy of the program, behind the running copy.

#include "XServer.h"

#include "../addr/AddrFixture.h"

#include "MaskEdit.h"
#include "ProgramFolder.h"
#include "Splash.h"
#include "TNavigator.h"
#include "uInPut.h"
#include "umain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <X11/keysym.h>

#include <functional>

namespace {

// Long enough for a window to come up on a loaded machine; only a fault
// makes a test wait this long.
constexpr int kShowMs = 10000;
// How long a window may take to learn where the manager put it.
constexpr int kLearnMs = 2000;

QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Gives a window the moment it may need to hear from the window system;
// the check that follows tells whether it did.
void allowFor(const std::function<bool()> &done)
{
    if (!QTest::qWaitFor(done, kLearnMs))
        qDebug("not seen within %d ms", kLearnMs);
}

bool isEntryDialog(QWidget *window)
{
    return window == fInPut;
}

QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == name)
            return w;
    }
    return nullptr;
}

} // namespace

class TestDesktopWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contactDialogPopupsBesideIt();
    void labelDialogPopupsBesideIt();
    void dialogsPlacedFromMovedMainWindow();
    void tabKeepsToListWindow();
    void boxOverWaitStrip();
    void secondCopyBoxInFront();

private:
    // Once the window is on screen, in the manager's frame and active, and
    // has had its moment to learn its place from the window system.
    bool settle(QWidget *window);
    // Runs act once the modal window that match accepts is up, from the
    // modal loop that shows it; one that never came is given up at cleanup.
    void whenModal(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> act);
    // Runs command, which shows a modal dialog, times over; each time check
    // looks at the dialog (the one match accepts) once it has settled, and
    // the dialog is closed afterwards. Stops at the first failure.
    void openTimes(int times, const QString &what, const std::function<bool(QWidget *)> &match,
                   const std::function<void()> &command,
                   const std::function<void(QWidget *, const QString &)> &check);
    // Opens the combo box's list and checks it stands at the box.
    void checkDropDown(QComboBox *combo, const QString &where);
    // Raises a message box by press and checks it stands on owner.
    void checkMessageBox(QWidget *owner, const std::function<void()> &press, const QString &where);

    XServer m_x;
    std::unique_ptr<AddrFixture> m_fx;
};

void TestDesktopWindows::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_x.isOpen());
    QVERIFY(m_x.hasWindowManager());
}

void TestDesktopWindows::init()
{
    m_fx = std::make_unique<AddrFixture>();
    QVERIFY(m_fx->ready());
    // The real boxes: where they open is what is tested.
    setDialogs(nullptr);
}

void TestDesktopWindows::cleanup()
{
    qDeleteAll(findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
    m_fx.reset();
    QVERIFY(!fInPut);
}

bool TestDesktopWindows::settle(QWidget *window)
{
    window->activateWindow();
    if (!QTest::qWaitFor([&] { return m_x.isManaged(window) && window->isActiveWindow(); }, kShowMs))
        return false;
    allowFor([&] { return window->geometry() == m_x.placeOf(window); });
    return true;
}

void TestDesktopWindows::whenModal(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, match, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !match(modal))
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

void TestDesktopWindows::openTimes(int times, const QString &what, const std::function<bool(QWidget *)> &match,
                                   const std::function<void()> &command,
                                   const std::function<void(QWidget *, const QString &)> &check)
{
    for (int opening = 1; opening <= times; ++opening) {
        const QString where = QStringLiteral("%1, opening %2").arg(what).arg(opening);
        bool checked = false;
        whenModal(match, [&](QWidget *dialog) {
            QPointer<QWidget> guard(dialog);
            if (settle(dialog)) {
                check(dialog, where);
                checked = true;
            }
            if (guard)
                guard->close();
        });
        command();
        QVERIFY2(checked, qPrintable(where + QStringLiteral(": the dialog did not come up")));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestDesktopWindows::checkDropDown(QComboBox *combo, const QString &where)
{
    combo->showPopup();
    QWidget *popup = combo->view()->window();
    QVERIFY2(QTest::qWaitFor([&] { return m_x.isShown(popup); }, kShowMs), qPrintable(where));
    const QRect list = m_x.placeOf(popup);
    const QRect box = m_x.placeOfControl(combo);
    combo->hidePopup();
    // Below the box (or over it, as some styles open it), its left edge at
    // the box's.
    const bool beside = std::abs(list.left() - box.left()) <= 8 && list.top() <= box.bottom() + 8
        && list.bottom() >= box.top() - 8;
    QVERIFY2(beside, qPrintable(QStringLiteral("%1: list %2 for the box at %3")
                                    .arg(where, describe(list), describe(box))));
}

void TestDesktopWindows::checkMessageBox(QWidget *owner, const std::function<void()> &press, const QString &where)
{
    QRect shown;
    QRect ownerPlace;
    bool seen = false;
    whenModal([](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; },
              [&](QWidget *w) {
                  auto *box = static_cast<QMessageBox *>(w);
                  if (QTest::qWaitFor([&] { return m_x.isManaged(box); }, kShowMs)) {
                      shown = m_x.placeOf(box);
                      ownerPlace = m_x.placeOf(owner);
                      seen = true;
                  }
                  box->done(0);
              });
    press();
    QVERIFY2(seen, qPrintable(where + QStringLiteral(": no message box came up")));
    QVERIFY2(ownerPlace.contains(shown.center()),
             qPrintable(QStringLiteral("%1: box %2 for its window at %3")
                            .arg(where, describe(shown), describe(ownerPlace))));
}

void TestDesktopWindows::contactDialogPopupsBesideIt()
{
    QVERIFY(m_fx->openAddressBook());
    QVERIFY(settle(fmain));
    openTimes(20, QStringLiteral("contact dialog"), isEntryDialog,
              [] { fSubunt->AppBtn1Click(); },
              [&](QWidget *w, const QString &where) {
                  auto *dialog = static_cast<TfInPut *>(w);
                  checkDropDown(dialog->nGubn, where);
                  // Saving without a name is refused in a box.
                  if (!QTest::currentTestFailed())
                      checkMessageBox(dialog, [&] { dialog->OkBtn1->click(); }, where);
              });
}

void TestDesktopWindows::labelDialogPopupsBesideIt()
{
    const QString build = TempProgramFolder::buildProgramFolder();
    QVERIFY(QFile::link(build + QStringLiteral("Prentor.so"), programFile(QStringLiteral("Prentor.so"))));
    QVERIFY(m_fx->insertContacts({{1, QStringLiteral("홍길동"), QStringLiteral("가족"), QStringLiteral("123456"),
                                   QStringLiteral("서울시 중구")}}));
    QVERIFY(m_fx->openAddressBook());
    QVERIFY(settle(fmain));
    const auto isLabelDialog = [](QWidget *w) { return w->objectName() == QStringLiteral("Mainf"); };
    openTimes(20, QStringLiteral("label dialog"), isLabelDialog, [] { fSubunt->DmBtnClick(); },
              [&](QWidget *dialog, const QString &where) {
                  for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
                      if (combo->isVisible() && !QTest::currentTestFailed())
                          checkDropDown(combo, where);
                  }
              });
    if (QTest::currentTestFailed())
        return;

    // The preview stands where the dialog puts it: 70 to the left of the
    // dialog, 20 below its top.
    QRect dialogPlace;
    QRect previewPlace;
    whenModal(isLabelDialog,
              [&](QWidget *dialog) {
                  QPointer<QWidget> guard(dialog);
                  if (settle(dialog)) {
                      dialogPlace = m_x.placeOf(dialog);
                      QTimer::singleShot(0, [&] {
                          QWidget *preview = nullptr;
                          if (QTest::qWaitFor([&] { return (preview = visibleWindow(QStringLiteral("prevUntf"))); }, kShowMs)
                              && QTest::qWaitFor([&] { return m_x.isManaged(preview); }, kShowMs))
                              previewPlace = m_x.placeOf(preview);
                          if (preview)
                              preview->close();
                      });
                      for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
                          if (b->objectName() == QStringLiteral("button_OK"))
                              b->click();
                      }
                  }
                  if (guard)
                      guard->close();
              });
    fSubunt->DmBtnClick();
    QVERIFY(!dialogPlace.isEmpty());
    QVERIFY(!previewPlace.isEmpty());
    QCOMPARE(previewPlace.topLeft(), dialogPlace.topLeft() + QPoint(-70, 20));
}

void TestDesktopWindows::dialogsPlacedFromMovedMainWindow()
{
    m_fx->showMain();
    QVERIFY(settle(fmain));
    // Dragged by the user, the window manager moves it.
    const QPoint moved(61, 43);
    m_x.moveByManager(fmain, moved);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.placeOf(fmain).topLeft(), moved, kShowMs);
    allowFor([&] { return fmain->geometry().topLeft() == moved; });
    const QRect main = m_x.placeOf(fmain);

    // The settings dialog: 380 in from the main window's right edge, 70
    // below its top.
    openTimes(1, QStringLiteral("settings dialog"), isEntryDialog, [] { UserBtnClick(); },
              [&](QWidget *dialog, const QString &) {
                  QCOMPARE(m_x.placeOf(dialog).topLeft(), QPoint(main.left() + main.width() - 380, main.top() + 70));
              });
    if (QTest::currentTestFailed())
        return;

    // The ledger-line dialog, centred on the main window by its nominal
    // size 475 x 350; its message box stands on it, also once the dialog
    // has been dragged elsewhere.
    QVERIFY(m_fx->openLedger());
    const QPoint expected = main.topLeft() + QPoint((main.width() - 475) / 2, (main.height() - 350) / 2);
    openTimes(5, QStringLiteral("ledger-line dialog"), isEntryDialog,
              [] { fSubunt->AppBtn0Click(); },
              [&](QWidget *w, const QString &where) {
                  auto *dialog = static_cast<TfInPut *>(w);
                  const QRect shown = m_x.placeOf(dialog);
                  QVERIFY2(shown.topLeft() == expected,
                           qPrintable(QStringLiteral("%1 at %2").arg(where, describe(shown))));
                  // Saving without a description is refused in a box.
                  const auto refuse = [&] { dialog->OkBtn0->click(); };
                  checkMessageBox(dialog, refuse, where);
                  if (QTest::currentTestFailed())
                      return;
                  const QPoint to = shown.topLeft() + QPoint(300, 250);
                  m_x.moveByManager(dialog, to);
                  QVERIFY2(QTest::qWaitFor([&] { return m_x.placeOf(dialog).topLeft() == to; }, kShowMs),
                           qPrintable(where + QStringLiteral(": the window manager did not move it")));
                  allowFor([&] { return dialog->geometry().topLeft() == to; });
                  checkMessageBox(dialog, refuse, where + QStringLiteral(", moved"));
              });
}

void TestDesktopWindows::tabKeepsToListWindow()
{
    TfSubunt *list = m_fx->openLedger();
    QVERIFY(list);
    QVERIFY(settle(fmain));
    const QList<std::pair<QWidget *, QString>> stops = {
        {list->AntGbn, QStringLiteral("filter")},   {list->fAday, QStringLiteral("from")},
        {list->eAday, QStringLiteral("to")},        {list->IndexA, QStringLiteral("ascending")},
        {list->IndexB, QStringLiteral("descending")}, {list->NaviAunt, QStringLiteral("navigator")},
        {list->GrdhAunt, QStringLiteral("grid")},   {list->AuntList, QStringLiteral("accounts")}};
    const auto focused = [&] {
        QWidget *now = QApplication::focusWidget();
        for (const auto &[control, name] : stops) {
            if (control == now)
                return name;
        }
        return QStringLiteral("%1 %2").arg(QString::fromLatin1(now ? now->metaObject()->className() : "nothing"),
                                           now && fmain->isAncestorOf(now) && !list->isAncestorOf(now)
                                               ? QStringLiteral("outside the list window")
                                               : QString());
    };
    QWidget *frame = list->findChild<QWidget *>(QStringLiteral("focusMark"));
    QVERIFY(frame);
    QTRY_COMPARE(focused(), QStringLiteral("accounts"));

    // Tab, typed as a user types it, goes round the page and on into the
    // next round: each stop once, the order buttons one stop on the checked
    // one, never out of the list window; the dotted frame goes along.
    const auto tab = [&](bool back) {
        QWidget *before = QApplication::focusWidget();
        m_x.typeKey(XK_Tab, back);
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, kShowMs))
            return QStringLiteral("(no move)");
        QWidget *now = QApplication::focusWidget();
        if (!list->isAncestorOf(now))
            return focused();
        const QRect control(now->mapTo(list, QPoint(0, 0)), now->size());
        if (!QTest::qWaitFor([&] { return frame->isVisible() && frame->geometry().contains(control); }, kShowMs))
            return focused() + QStringLiteral(" (unframed)");
        return focused();
    };
    QStringList visited;
    for (int step = 0; step < 8; ++step)
        visited << tab(false);
    QCOMPARE(visited, QStringList({"filter", "from", "to", "descending", "navigator", "grid", "accounts", "filter"}));

    list->IndexA->click();
    list->eAday->setFocus();
    QTRY_COMPARE(focused(), QStringLiteral("to"));
    visited = {tab(false), tab(false), tab(true), tab(true)};
    QCOMPARE(visited, QStringList({"ascending", "navigator", "ascending", "to"}));
}

void TestDesktopWindows::boxOverWaitStrip()
{
    m_fx->showMain();
    QVERIFY(settle(fmain));
    ShowWait(1448730, QStringLiteral("자료를 재계산합니다. 잠시만..."));
    const auto hide = qScopeGuard([] { HideWait(); });
    QWidget *strip = visibleWindow(QStringLiteral("SprSfm"));
    QVERIFY(strip);
    QVERIFY(QTest::qWaitFor([&] { return m_x.isManaged(strip); }, kShowMs));

    // A failure told while the strip is up is read above it.
    qsizetype boxAt = -1;
    qsizetype stripAt = -1;
    whenModal([](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; },
              [&](QWidget *box) {
                  const auto listed = [&] {
                      const QList<XServer::WindowId> order = m_x.stackingOrder();
                      boxAt = order.indexOf(XServer::idOf(box));
                      stripAt = order.indexOf(XServer::idOf(strip));
                      return boxAt >= 0 && stripAt >= 0;
                  };
                  if (!QTest::qWaitFor(listed, kShowMs))
                      qDebug("the box or the strip is not among the managed windows");
                  static_cast<QMessageBox *>(box)->done(0);
              });
    showPlainMessage(QStringLiteral("저장에 실패했습니다. 다시 시도해 주세요."), QStringLiteral("저장실패"));
    QVERIFY(boxAt >= 0);
    QVERIFY2(boxAt > stripAt, "the box lies under the wait strip");
}

void TestDesktopWindows::secondCopyBoxInFront()
{
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString program = TempProgramFolder::buildProgramFolder() + QStringLiteral("Pelvaro");
    const auto start = [&](QProcess &copy) {
        copy.setProcessEnvironment(environment);
        copy.start(program, {});
        return copy.waitForStarted();
    };
    const auto windowOf = [&](const QProcess &process) {
        const QList<XServer::WindowId> windows = m_x.windowsOfProcess(process.processId());
        return windows.isEmpty() ? XServer::WindowId(0) : windows.first();
    };

    QProcess first;
    QVERIFY(start(first));
    const auto endFirst = qScopeGuard([&] {
        first.terminate();
        first.waitForFinished(kShowMs);
    });
    XServer::WindowId running = 0;
    QVERIFY(QTest::qWaitFor([&] { return (running = windowOf(first)) && m_x.activeWindow() == running; }, kShowMs));

    QProcess second;
    QVERIFY(start(second));
    const auto endSecond = qScopeGuard([&] {
        second.kill();
        second.waitForFinished(kShowMs);
    });
    // Whether the window manager lets the new box have the focus depends on
    // what the user did last; once the user goes back to the running copy
    // (as by the task bar), that copy is active and raised, and the box
    // must still be in front of it.
    XServer::WindowId box = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (box = windowOf(second)) != 0; }, kShowMs), "the second copy showed no box");
    m_x.activateByManager(running);
    QVERIFY(QTest::qWaitFor([&] { return m_x.activeWindow() == running; }, kShowMs));
    qsizetype boxAt = -1;
    qsizetype runningAt = -1;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<XServer::WindowId> order = m_x.stackingOrder();
            boxAt = order.indexOf(box);
            runningAt = order.indexOf(running);
            return boxAt >= 0 && runningAt >= 0;
        },
        kShowMs));
    QVERIFY2(boxAt > runningAt, "the box lies behind the running copy's window");

    // Closed, it ends the second copy, and the running one comes forward.
    m_x.closeByManager(box);
    QVERIFY(second.waitForFinished(kShowMs));
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.stackingOrder().last(), running, kShowMs);
}

QTEST_MAIN(TestDesktopWindows)
#include "tst_desktopwindows.moc"
