// The label dialog driven directly, with printers that print into PDF
// files: filling and showing, the Enter walk, OK into the preview and
// printing from it, one preview at a time, the printer choice, a queue that
// refuses the job, the "PDF" entry on a machine without printers, a shift
// that is no number, and the postal search on the address field.

#include "DmUnit.h"
#include "FakePrintQueue.h"
#include "FileModes.h"
#include "FontSubstitutions.h"
#include "Library.h"
#include "MaskEdit.h"
#include "PdfPrinters.h"
#include "PdfText.h"
#include "PlatformInfo.h"
#include "RecordingDialogs.h"
#include "SmallFileSystem.h"
#include "TempProgramFolder.h"
#include "WindowScript.h"
#include "prevUnt.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

const QStringList kPrinters {QStringLiteral("Label A"), QStringLiteral("Label B"), QStringLiteral("Office")};

LabelSettings hostSettings()
{
    LabelSettings settings;
    settings.address = QStringLiteral("서울 강남구 역삼동 123-4");
    settings.name = QStringLiteral("홍길동");
    settings.postCode = QStringLiteral("135-080");
    settings.fontName = QStringLiteral("굴림");
    settings.topShift = QStringLiteral(" 10");
    settings.leftShift = QStringLiteral("0");
    return settings;
}

QString textOf(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    return QString();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int previewWindows()
{
    int count = 0;
    for (QWidget *w : QApplication::allWidgets())
        count += qobject_cast<TprevUntf *>(w) != nullptr;
    return count;
}

} // namespace

class TestLabelDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showFillsTheDialog();
    void pdfEntryWithoutPrinters_data();
    void pdfEntryWithoutPrinters();
    void enterWalksByTag_data();
    void enterWalksByTag();
    void previewAndPrint_data();
    void previewAndPrint();
    void typedZoom_data();
    void typedZoom();
    void printerChoice_data();
    void printerChoice();
    void refusedJobIsReported();
    void printServiceThatNeverAnswers_data();
    void printServiceThatNeverAnswers();
    void shiftRefused_data();
    void shiftRefused();
    void closingTheDialogEndsThePreview();
    void postalSearch_data();
    void postalSearch();

private:
    // A dialog on printers that print into m_dir, filled and shown.
    void openDialog(const QStringList &printers = kPrinters, const QString &defaultPrinter = QStringLiteral("Label B"));
    void openDialog(std::unique_ptr<PdfPrinters> printers);
    // OK, one press of the preview's print button, and the preview closed.
    // Answers whether the preview was still open after the press.
    bool printOnceFromPreview();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<TMainf> m_dialog;
    std::shared_ptr<QList<PdfPrinters::Job>> m_jobs;
};

void TestLabelDialog::initTestCase()
{
    installFontSubstitutions();
}

void TestLabelDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<RecordingDialogs>();
}

void TestLabelDialog::cleanup()
{
    m_dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(previewWindows(), 0);
    QVERIFY(!prevUntf);
    m_dialogs.reset();
    m_dir.reset();
}

void TestLabelDialog::openDialog(const QStringList &printers, const QString &defaultPrinter)
{
    openDialog(std::make_unique<PdfPrinters>(printers, defaultPrinter, m_dir->path()));
}

void TestLabelDialog::openDialog(std::unique_ptr<PdfPrinters> printers)
{
    m_jobs = printers->jobs;
    m_dialog = std::make_unique<TMainf>(std::move(printers));
    m_dialog->showSettings(hostSettings());
    m_dialog->move(200, 150);
    m_dialog->show();
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

bool TestLabelDialog::printOnceFromPreview()
{
    bool previewStaysOpen = false;
    WindowScript script({{QStringLiteral("prevUntf"), [&](QWidget *preview) {
                              static_cast<TprevUntf *>(preview)->PrtBtn->click();
                              previewStaysOpen = preview->isVisible();
                              preview->close();
                          }}});
    m_dialog->button_OK->click();
    return script.finished() && previewStaysOpen;
}

void TestLabelDialog::showFillsTheDialog()
{
    openDialog();

    QCOMPARE(m_dialog->pAddr->text(), QStringLiteral("서울 강남구 역삼동 123-4"));
    QCOMPARE(m_dialog->pSangHo->text(), QString());
    QCOMPARE(m_dialog->pName->text(), QStringLiteral("홍길동"));
    QCOMPARE(m_dialog->pPost->maskedText(), QStringLiteral("135-080"));
    QCOMPARE(m_dialog->pGubn->currentText(), QStringLiteral("귀하"));
    QCOMPARE(m_dialog->pFont->currentText(), QStringLiteral("굴림"));
    QCOMPARE(m_dialog->TopMgn->currentText(), QStringLiteral(" 10"));
    QVERIFY(m_dialog->ChkPost->isChecked());
    QCOMPARE(m_dialog->TopMgn->count(), 52);
    QCOMPARE(m_dialog->TopMgn->itemText(51), QStringLiteral("550"));
    QCOMPARE(m_dialog->LftMgn->count(), 23);
    QCOMPARE(m_dialog->LftMgn->itemText(16), QStringLiteral("200"));

    QCOMPARE(m_dialog->geometry(), QRect(200, 150, 474, 217));
    QCOMPARE(m_dialog->mExit0->geometry().right(), 472);
    // The installed printers, the system's default selected.
    QStringList listed;
    for (int i = 0; i < m_dialog->PrtComb1->count(); ++i)
        listed << m_dialog->PrtComb1->itemText(i);
    QCOMPARE(listed, kPrinters + QStringList {QStringLiteral("PDF")});
    QCOMPARE(m_dialog->PrtComb1->currentText(), QStringLiteral("Label B"));
    // The caret at the end of the address.
    QCOMPARE(m_dialog->focusWidget(), m_dialog->pAddr);
    QTRY_COMPARE(m_dialog->pAddr->cursorPosition(), int(m_dialog->pAddr->text().size()));
    QVERIFY(!m_dialog->pAddr->hasSelectedText());
    QVERIFY(m_dialogs->shown.isEmpty());

    // What is remembered is what the combos hold.
    m_dialog->pFont->setEditText(QStringLiteral("궁서"));
    m_dialog->LftMgn->setCurrentIndex(3);
    const LabelSettings remembered = m_dialog->remembered();
    QCOMPARE(remembered.fontName, QStringLiteral("궁서"));
    QCOMPARE(remembered.topShift, QStringLiteral(" 10"));
    QCOMPARE(remembered.leftShift, QStringLiteral(" 30"));
}

void TestLabelDialog::pdfEntryWithoutPrinters_data()
{
    QTest::addColumn<bool>("pick");     // a file is picked, or the choice cancelled
    QTest::addColumn<bool>("fullDisk"); // the picked file is on a full file system
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("file picked") << true << false << QStringList();
    QTest::newRow("choice cancelled") << false << false << QStringList();
    QTest::newRow("full disk") << true << true
                               << QStringList {QStringLiteral("PDF 파일을 저장하지 못했습니다: %1\n"
                                                              "저장할 곳과 남은 공간을 확인하세요.")};
}

void TestLabelDialog::pdfEntryWithoutPrinters()
{
    QFETCH(bool, pick);
    QFETCH(bool, fullDisk);
    QFETCH(QStringList, boxes);

    SmallFileSystem disk;
    if (fullDisk && !disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QString folder = fullDisk ? disk.path() : m_dir->path();
    const QString file = folder + QStringLiteral("/라벨.pdf");
    const QByteArray earlier("the label printed last week");
    if (fullDisk) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(earlier) == earlier.size());
        old.close();
        QVERIFY(disk.fill());
    }
    for (QString &box : boxes)
        box = box.arg(file);

    auto printers = std::make_unique<PdfPrinters>(QStringList(), QString(), m_dir->path());
    *printers->pdfFile = pick ? file : QString();
    const auto choices = printers->pdfChoices;
    openDialog(std::move(printers));

    // Nothing to complain about: the "PDF" entry is there and chosen.
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(m_dialog->PrtComb1->count(), 1);
    QCOMPARE(m_dialog->PrtComb1->currentText(), QStringLiteral("PDF"));
    QCOMPARE(m_dialog->focusWidget(), m_dialog->pAddr);

    // A saved label is the user's document: its mode is what the user's
    // umask gives.
    const mode_t umaskBefore = ::umask(027);
    const bool printed = printOnceFromPreview();
    ::umask(umaskBefore);
    QVERIFY(printed);
    QCOMPARE(*choices, 1);
    QCOMPARE(m_dialogs->texts(), boxes);
    if (fullDisk) {
        // The old file is kept whole; nothing half-written beside it.
        QCOMPARE(readFile(file), earlier);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // the file and the filler
    } else if (!pick) {
        QVERIFY(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    } else {
        QCOMPARE(modeBits(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(pdf::pageCount(file), 1);
        const QString text = pdf::text(file);
        QVERIFY2(text.contains(QStringLiteral("서울 강남구 역삼동 123-4")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("홍길동(귀하)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("135-080")), qPrintable(text));
    }
}

void TestLabelDialog::enterWalksByTag_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    QTest::newRow("address to company") << "pAddr" << "pSangHo";
    QTest::newRow("company to name") << "pSangHo" << "pName";
    QTest::newRow("name to postal code") << "pName" << "pPost";
    QTest::newRow("honorific to postal code") << "pGubn" << "pPost";
    QTest::newRow("postal code keeps it") << "pPost" << "pPost";
}

void TestLabelDialog::enterWalksByTag()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    openDialog();

    QWidget *start = m_dialog->findChild<QWidget *>(from);
    start->setFocus(Qt::TabFocusReason);
    const QString startText = textOf(start);
    // Keys go where a user's keys go: to the widget that has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QWidget *expected = m_dialog->findChild<QWidget *>(to);
    QCOMPARE(QApplication::focusWidget(), expected);
    // Typing on lands in the next field, not in the one that was left.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_9);
    if (start != expected)
        QCOMPARE(textOf(start), startText);
    QVERIFY2(textOf(expected).contains(u'9'), qPrintable(textOf(expected)));
    // Enter presses no button: no preview, the dialog stays open.
    QCOMPARE(previewWindows(), 0);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->pGubn->count(), 7);
}

void TestLabelDialog::previewAndPrint_data()
{
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<bool>("printPostCode");

    QTest::newRow("title close button") << "mExit0" << true;
    QTest::newRow("close button of the panel") << "mClose" << true;
    QTest::newRow("window manager, no postal code") << "window" << false;
}

void TestLabelDialog::previewAndPrint()
{
    QFETCH(QString, closeBy);
    QFETCH(bool, printPostCode);
    openDialog();
    m_dialog->ChkPost->setChecked(printPostCode);

    QRect previewGeometry;
    double zoomAtStart = 0;
    double zoomAfterStep = 0;
    int previewsAfterSecondOk = 0;
    bool dialogUsable = false;
    WindowScript script({{QStringLiteral("prevUntf"), [&](QWidget *window) {
                              auto *preview = static_cast<TprevUntf *>(window);
                              previewGeometry = preview->geometry();
                              QVERIFY(preview->QRPreview);
                              zoomAtStart = preview->QRPreview->zoomFactor();
                              preview->SpinEdit->stepUp();
                              zoomAfterStep = preview->QRPreview->zoomFactor();
                              // Each press prints one sheet.
                              preview->PrtBtn->click();
                              preview->PrtBtn->click();
                              // The dialog behind stays usable, but a second OK
                              // makes no second preview.
                              dialogUsable = m_dialog->isEnabled() && m_dialog->button_OK->isEnabled();
                              m_dialog->button_OK->click();
                              previewsAfterSecondOk = previewWindows();
                              if (closeBy == u"window")
                                  preview->close();
                              else
                                  preview->findChild<QAbstractButton *>(closeBy)->click();
                          }}});
    m_dialog->button_OK->click(); // returns when the preview has closed

    QVERIFY(script.finished());
    QVERIFY(!script.timedOut);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'\n')));
    QCOMPARE(previewGeometry, QRect(200 - 70, 150 + 20, 474 + 140, 217 + 100 - PlatformInfo::captionHeight()));
    QCOMPARE(zoomAtStart, 0.8);
    QCOMPARE(zoomAfterStep, 1.0);
    QVERIFY(dialogUsable);
    QCOMPARE(previewsAfterSecondOk, 1);
    // The preview and the report are gone with the run.
    QVERIFY(!prevUntf);
    QCOMPARE(previewWindows(), 0);
    QVERIFY(m_dialog->isVisible());

    // The two prints, both on the current printer.
    QCOMPARE(m_jobs->size(), 2);
    for (qsizetype i = 0; i < m_jobs->size(); ++i) {
        const PdfPrinters::Job &job = m_jobs->at(i);
        QCOMPARE(job.printer, QStringLiteral("Label B"));
        QCOMPARE(pdf::pageCount(job.file), 1);
        const QString text = pdf::text(job.file);
        QVERIFY2(text.contains(QStringLiteral("서울 강남구 역삼동 123-4")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("홍길동(귀하)")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("135-080")), printPostCode);
    }
}

void TestLabelDialog::typedZoom_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("zoom");

    QTest::newRow("within the range, off the steps") << "110" << 110;
    QTest::newRow("above the largest") << "500" << 140;
    QTest::newRow("far above the largest") << "99999999999999" << 140;
    QTest::newRow("below the smallest") << "7" << 40;
}

void TestLabelDialog::typedZoom()
{
    QFETCH(QString, typed);
    QFETCH(int, zoom);
    openDialog();

    QString shown;
    double zoomFactor = 0;
    WindowScript script({{QStringLiteral("prevUntf"), [&](QWidget *window) {
                              auto *preview = static_cast<TprevUntf *>(window);
                              QSpinBox *spin = preview->SpinEdit;
                              spin->setFocus();
                              spin->selectAll();
                              QTest::keyClicks(spin, typed);
                              QTest::keyClick(spin, Qt::Key_Return);
                              shown = spin->text();
                              zoomFactor = preview->QRPreview->zoomFactor();
                              preview->close();
                          }}});
    m_dialog->button_OK->click();

    QVERIFY(script.finished());
    QCOMPARE(shown, QString::number(zoom));
    QCOMPARE(qRound(zoomFactor * 100), zoom);
}

void TestLabelDialog::printerChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("printedOn");

    QTest::newRow("listed printer becomes current") << "Office" << "Office";
    QTest::newRow("typed name not in the list") << "Nowhere" << "Label B";
}

void TestLabelDialog::printerChoice()
{
    QFETCH(QString, chosen);
    QFETCH(QString, printedOn);
    openDialog();
    m_dialog->PrtComb1->setEditText(chosen);

    QVERIFY(printOnceFromPreview());
    QCOMPARE(m_jobs->size(), 1);
    QCOMPARE(m_jobs->at(0).printer, printedOn);
    QCOMPARE(m_dialog->printers().currentName(), printedOn);
}

void TestLabelDialog::refusedJobIsReported()
{
    auto printers = std::make_unique<PdfPrinters>(kPrinters, QStringLiteral("Label B"), m_dir->path());
    *printers->refuseJobs = true;
    openDialog(std::move(printers));

    QVERIFY(printOnceFromPreview());
    QCOMPARE(m_dialogs->texts(),
             QStringList {QStringLiteral("'Label B' 프린터가 인쇄 작업을 받지 않아 라벨이 인쇄되지 않았습니다.\n"
                                         "프린터의 상태를 확인하세요.")});
    QCOMPARE(m_dialogs->shown.first().icon, MessageIcon::Critical);
    QVERIFY(m_jobs->isEmpty());
}

namespace {

// The print service's printers, as if it had named them, with the real
// hand-over of a job.
class ListedPrinters final : public Printers
{
protected:
    QStringList installedNames() const override { return {QStringLiteral("Label")}; }
    QString defaultName() const override { return QStringLiteral("Label"); }
};

} // namespace

void TestLabelDialog::printServiceThatNeverAnswers_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("message");
    QTest::newRow("asked for the printers") << false
                                            << "인쇄 서비스가 1초 안에 응답하지 않아 프린터 목록을 가져오지 못했습니다.\n"
                                               "라벨은 PDF로 저장할 수 있습니다.";
    QTest::newRow("handed the label") << true
                                      << "인쇄 서비스가 1초 안에 응답하지 않아 라벨이 인쇄되지 않았습니다.\n"
                                         "인쇄 서비스(CUPS)가 동작하는지 확인하세요.";
}

void TestLabelDialog::printServiceThatNeverAnswers()
{
    QFETCH(bool, listed);
    QFETCH(QString, message);
    const HangingPrintService service;
    QVERIFY(service.listening());

    m_dialog = listed ? std::make_unique<TMainf>(std::make_unique<ListedPrinters>())
                      : std::make_unique<TMainf>(std::make_unique<Printers>());
    m_dialog->showSettings(hostSettings());
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    if (listed) {
        QCOMPARE(m_dialog->PrtComb1->currentText(), QStringLiteral("Label"));
        // The preview stays open for another try.
        QVERIFY(printOnceFromPreview());
    } else {
        // The label can still be kept as a PDF file.
        QCOMPARE(m_dialog->PrtComb1->count(), 1);
        QCOMPARE(m_dialog->PrtComb1->currentText(), QStringLiteral("PDF"));
    }
    QCOMPARE(m_dialogs->texts(), QStringList {message});
    // The busy pointer shown meanwhile is gone again.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY2(service.elapsed() < 5000, qPrintable(QString::number(service.elapsed())));
    // The windows' thread went on meanwhile.
    QVERIFY2(service.ticks() >= 20, qPrintable(QString::number(service.ticks())));
}

void TestLabelDialog::shiftRefused_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no number") << "LftMgn" << "abc" << "'abc' is not a valid integer value";
    const QString offPaper = QStringLiteral("여백의 %1 값은 %2부터 %3까지 입력할 수 있습니다.\n"
                                            "그 밖의 값으로는 라벨이 용지 밖에 인쇄됩니다.");
    QTest::newRow("left, largest whole number")
        << "LftMgn" << "2147483647" << offPaper.arg(QStringLiteral("Left")).arg(-102).arg(1058);
    QTest::newRow("left, before the paper") << "LftMgn" << "-103" << offPaper.arg(QStringLiteral("Left")).arg(-102).arg(1058);
    QTest::newRow("top, past the paper") << "TopMgn" << " 2550" << offPaper.arg(QStringLiteral("Top")).arg(-102).arg(2549);
}

void TestLabelDialog::shiftRefused()
{
    QFETCH(QString, combo);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    openDialog();
    auto *shift = m_dialog->findChild<QComboBox *>(combo);
    QVERIFY(shift);
    shift->setEditText(typed);

    m_dialog->button_OK->click();

    QCOMPARE(m_dialogs->texts(), QStringList {message});
    QCOMPARE(m_dialogs->shown.first().icon, MessageIcon::Critical);
    QCOMPARE(previewWindows(), 0);
    QVERIFY(m_jobs->isEmpty());
    QVERIFY(m_dialog->isVisible());
    // Kept as typed for the user to mend; read back, it is limited.
    QCOMPARE(combo == u"LftMgn" ? m_dialog->remembered().leftShift : m_dialog->remembered().topShift, typed);
}

void TestLabelDialog::closingTheDialogEndsThePreview()
{
    openDialog();
    bool previewOpen = false;
    WindowScript script({{QStringLiteral("prevUntf"), [&](QWidget *preview) {
                              previewOpen = preview->isVisible();
                              m_dialog->button_Cancel->click();
                          }}});
    m_dialog->button_OK->click();

    QVERIFY(script.finished());
    QVERIFY(previewOpen);
    QVERIFY(!prevUntf);
    QCOMPARE(previewWindows(), 0);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
}

void TestLabelDialog::postalSearch_data()
{
    QTest::addColumn<QString>("library");  // what Postrove.so is in the program folder
    QTest::addColumn<QString>("answer");   // what the search is asked to do
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("postCode");
    QTest::addColumn<QStringList>("boxes");

    const QString keptAddress = QStringLiteral("서울 강남구 역삼동 123-4");
    QTest::newRow("pick by Page Down") << "Postrove.so" << "pick" << false << "서울 강남구 역삼동"
                                       << "135-080" << QStringList();
    QTest::newRow("pick by the button") << "Postrove.so" << "pick" << true << "서울 강남구 역삼동"
                                        << "135-080" << QStringList();
    QTest::newRow("closed without a pick") << "Postrove.so" << "close" << false << keptAddress << "135-080"
                                           << QStringList();
    QTest::newRow("library missing: silence") << "" << "" << false << keptAddress << "135-080" << QStringList();
    QTest::newRow("library without the export") << "Prentor.so" << "" << false << keptAddress << "135-080"
                                                << QStringList {QStringLiteral("127")};
}

void TestLabelDialog::postalSearch()
{
    QFETCH(QString, library);
    QFETCH(QString, answer);
    QFETCH(bool, byButton);
    QFETCH(QString, address);
    QFETCH(QString, postCode);
    QFETCH(QStringList, boxes);

    TempProgramFolder folder;
    if (!library.isEmpty())
        QVERIFY(QFile::link(TempProgramFolder::buildProgramFolder() + library, folder.file(QStringLiteral("Postrove.so"))));
    QVERIFY(folder.copyFromBuild(QStringLiteral("post.cds")));
    openDialog();
    m_dialog->pPost->setMaskedText(QStringLiteral("135-080"));
    const QString earlier = QStringLiteral("clipboard before the search");
    QGuiApplication::clipboard()->setText(earlier);

    QRect searchGeometry;
    WindowScript script({{QStringLiteral("mainf"), [&](QWidget *search) {
                              searchGeometry = search->geometry();
                              if (answer == u"close") {
                                  search->close();
                                  return;
                              }
                              auto *edit = search->findChild<QLineEdit *>(QStringLiteral("sdong"));
                              edit->setText(QStringLiteral("역삼"));
                              QTest::keyClick(edit, Qt::Key_Return);
                              QTest::keyClick(search->findChild<QTableView *>(QStringLiteral("RxDBGrid")), Qt::Key_Return);
                          }}});
    if (byButton)
        m_dialog->pAddrButton->trigger();
    else
        QTest::keyClick(m_dialog->pAddr, Qt::Key_PageDown);

    QVERIFY(!script.timedOut);
    QCOMPARE(m_dialog->pAddr->text(), address);
    QCOMPARE(m_dialog->pPost->maskedText(), postCode);
    QCOMPARE(m_dialogs->texts() + script.boxTexts, boxes);
    if (answer.isEmpty()) {
        // Nothing was called: the user's clipboard is as it was.
        QVERIFY(!script.finished());
        QCOMPARE(QGuiApplication::clipboard()->text(), earlier);
    } else {
        QVERIFY(script.finished());
        QCOMPARE(searchGeometry, QRect(200 + 100, 150 - 150, 454, 2 * 217 + 200 - PlatformInfo::captionHeight()));
    }
}

QTEST_MAIN(TestLabelDialog)
#include "tst_labeldialog.moc"
