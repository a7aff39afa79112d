// Prentor.so through the program's loader: dPrtdll with a counted text,
// its dialog fed from the label section, the font and shifts written back
// however the dialog ends, and nothing of the library left behind.

#include "CountedText.h"
#include "Cp949Text.h"
#include "FontSubstitutions.h"
#include "Library.h"
#include "TempProgramFolder.h"
#include "WindowScript.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cstdint>
#include <vector>

namespace {

using DPrtdllFn = void (*)(std::int32_t, std::int32_t, const char *);

// A counted text as a host holds one that is not a constant: its own
// reference taken (count 1). A host with a fault may claim another length
// than the characters have.
class HeldCountedText
{
public:
    explicit HeldCountedText(const QByteArray &bytes)
        : HeldCountedText(bytes, std::int32_t(bytes.size()))
    {
    }
    HeldCountedText(const QByteArray &bytes, std::int32_t claimedLength)
        : m_words((8 + bytes.size() + 1 + 3) / 4)
    {
        char *block = reinterpret_cast<char *>(m_words.data());
        counted_text_layout::writeInt(block, 1);
        counted_text_layout::writeInt(block + 4, claimedLength);
        std::memcpy(block + 8, bytes.constData(), bytes.size());
        block[8 + bytes.size()] = '\0';
    }
    const char *data() const { return reinterpret_cast<const char *>(m_words.data()) + 8; }

private:
    std::vector<std::int32_t> m_words;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kHostSection = cp949::encode(QStringLiteral(
    "[Prentor]\r\nDmAddr=서울 강남구 역삼동 123-4\r\nDmSangHo=\r\nDmName=홍길동\r\nDmPost=135-080\r\n"
    "DmFont=굴림\r\nDmpTop= 10\r\nDmpLft=0\r\n"));

const QString kNameRefused = QStringLiteral("설정 파일 이름이 올바르지 않아 라벨 인쇄 창을 열 수 없습니다.");

// The files of a program folder with their bytes.
QMap<QString, QByteArray> filesOf(const TempProgramFolder &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, QFileInfo(path).isSymLink() ? QByteArray("link") : readFile(path));
    }
    return files;
}

} // namespace

class TestDPrtdll : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closeRemembersFontAndShifts_data();
    void closeRemembersFontAndShifts();
    void refusedSettingsNameWritesNothing_data();
    void refusedSettingsNameWritesNothing();
    void refusedWriteBackIsShown();

private:
    // Loads Prentor.so from the folder, calls dPrtdll and unloads it again.
    void call(const TempProgramFolder &folder, std::int32_t top, std::int32_t left, const char *iniName);
};

void TestDPrtdll::initTestCase()
{
    installFontSubstitutions();
}

void TestDPrtdll::call(const TempProgramFolder &folder, std::int32_t top, std::int32_t left, const char *iniName)
{
    Library library(folder.file(QStringLiteral("Prentor.so")));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto dPrtdll = library.resolveAs<DPrtdllFn>("dPrtdll");
    QVERIFY(dPrtdll);

    dPrtdll(top, left, iniName);

    // Nothing the library made may outlive the unload.
    for (QWidget *w : QApplication::allWidgets())
        QVERIFY2(w->objectName() != QStringLiteral("Mainf"), "the dialog outlived the call");
    library.unload();
}

void TestDPrtdll::closeRemembersFontAndShifts_data()
{
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<bool>("constant");

    QTest::newRow("cancel button, constant name") << "button_Cancel" << true;
    QTest::newRow("close button, held name") << "mExit0" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("window manager") << "window" << true;
}

void TestDPrtdll::closeRemembersFontAndShifts()
{
    QFETCH(QString, closeBy);
    QFETCH(bool, constant);

    TempProgramFolder folder;
    QVERIFY(folder.linkFromBuild(QStringLiteral("Prentor.so")));
    const QString iniPath = folder.file(QStringLiteral("Pelvaro.ini"));
    {
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kHostSection);
    }

    const CountedText constantName = CountedText::constant("Pelvaro.ini");
    const HeldCountedText heldName("Pelvaro.ini");
    const char *name = constant ? constantName.data() : heldName.data();
    const QByteArray blockBefore(name - 8, 8 + 12);

    QRect geometry;
    QStringList fields;
    std::int32_t referencesDuringCall = 0;
    WindowScript script({{QStringLiteral("Mainf"), [&](QWidget *dialog) {
                              geometry = dialog->geometry();
                              referencesDuringCall = countedRefCount(name);
                              for (const char *edit : {"pAddr", "pSangHo", "pName", "pPost"})
                                  fields << dialog->findChild<QLineEdit *>(QString::fromUtf8(edit))->text();
                              for (const char *combo : {"pFont", "TopMgn", "LftMgn"})
                                  fields << dialog->findChild<QComboBox *>(QString::fromUtf8(combo))->currentText();
                              dialog->findChild<QComboBox *>(QStringLiteral("pFont"))->setEditText(QStringLiteral("궁서"));
                              dialog->findChild<QComboBox *>(QStringLiteral("TopMgn"))->setCurrentIndex(2);
                              dialog->findChild<QComboBox *>(QStringLiteral("LftMgn"))->setEditText(QStringLiteral("150"));
                              if (closeBy == u"window")
                                  dialog->close();
                              else if (closeBy == u"escape")
                                  QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("pName")), Qt::Key_Escape);
                              else
                                  dialog->findChild<QAbstractButton *>(closeBy)->click();
                          }}});
    call(folder, 130, 240, name);

    QVERIFY(script.finished());
    QVERIFY(!script.timedOut);
    QVERIFY2(script.boxTexts.isEmpty(), qPrintable(script.boxTexts.join(u'\n')));
    QCOMPARE(geometry.topLeft(), QPoint(240, 130));
    QCOMPARE(fields, (QStringList {QStringLiteral("서울 강남구 역삼동 123-4"), QString(), QStringLiteral("홍길동"),
                                   QStringLiteral("135-080"), QStringLiteral("굴림"), QStringLiteral("10"),
                                   QStringLiteral("0")}));

    // The caller's text: a constant untouched, a held one back to its count.
    QCOMPARE(referencesDuringCall, constant ? -1 : 2);
    QCOMPARE(QByteArray(name - 8, 8 + 12), blockBefore);

    // Font and shifts written back; the host's keys as they were.
    const QByteArray written = readFile(iniPath);
    QVERIFY2(written.contains(cp949::encode(QStringLiteral("DmFont=궁서\r\n"))), written.constData());
    QVERIFY2(written.contains("DmpTop= 20\r\n") || written.contains("DmpTop=20\r\n"), written.constData());
    QVERIFY2(written.contains("DmpLft=150\r\n"), written.constData());
    QVERIFY(written.contains(cp949::encode(QStringLiteral("DmAddr=서울 강남구 역삼동 123-4\r\n"))));
}

void TestDPrtdll::refusedSettingsNameWritesNothing_data()
{
    QTest::addColumn<QByteArray>("characters");
    QTest::addColumn<int>("claimedLength");

    // The program file beside the settings file must never be taken for it.
    QTest::newRow("length shorter: the program's name") << QByteArray("Pelvaro.ini") << 7;
    QTest::newRow("length longer than the characters") << QByteArray("Pelvaro.ini") << 20;
    QTest::newRow("absurd length") << QByteArray("Pelvaro.ini") << int(INT32_MAX);
    QTest::newRow("negative length") << QByteArray("Pelvaro.ini") << -5;
    QTest::newRow("zero length") << QByteArray("Pelvaro.ini") << 0;
    QTest::newRow("right length, another folder") << QByteArray("../Pelvaro.ini") << 14;
    QTest::newRow("right length, a folder below") << QByteArray("DbData/Pelvaro.ini") << 18;
}

void TestDPrtdll::refusedSettingsNameWritesNothing()
{
    QFETCH(QByteArray, characters);
    QFETCH(int, claimedLength);

    // The program folder lies in a folder of the test's own, so that a file
    // written beside it shows.
    QTemporaryDir parent;
    TempProgramFolder folder(parent.path());
    QVERIFY(folder.linkFromBuild(QStringLiteral("Prentor.so")));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("DbData")));
    for (const char *name : {"Pelvaro.ini", "DbData/Pelvaro.ini"}) {
        QFile ini(folder.file(QString::fromLatin1(name)));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kHostSection);
    }
    {
        QFile program(folder.file(QStringLiteral("Pelvaro")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("\x7f" "ELF the program");
    }
    const QMap<QString, QByteArray> before = filesOf(folder);
    const HeldCountedText name(characters, claimedLength);

    WindowScript script({{QStringLiteral("Mainf"), [](QWidget *dialog) { dialog->close(); }}});
    call(folder, 100, 100, name.data());

    QVERIFY(!script.finished()); // no dialog
    QCOMPARE(script.boxTexts, QStringList {kNameRefused});
    QCOMPARE(countedRefCount(name.data()), 1);
    QCOMPARE(filesOf(folder), before);
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QDir(folder.path()).dirName()});
}

void TestDPrtdll::refusedWriteBackIsShown()
{
    TempProgramFolder folder;
    QVERIFY(folder.linkFromBuild(QStringLiteral("Prentor.so")));
    const QString iniPath = folder.file(QStringLiteral("Pelvaro.ini"));
    {
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kHostSection);
    }
    QVERIFY(QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const CountedText name = CountedText::constant("Pelvaro.ini");

    WindowScript script({{QStringLiteral("Mainf"), [](QWidget *dialog) {
                              dialog->findChild<QComboBox *>(QStringLiteral("pFont"))->setEditText(QStringLiteral("돋움"));
                              dialog->close();
                          }}});
    call(folder, 100, 100, name.data());

    QVERIFY(script.finished());
    QCOMPARE(script.boxTexts, QStringList {QStringLiteral("Unable to write to %1").arg(iniPath)});
    QCOMPARE(readFile(iniPath), kHostSection);
}

QTEST_MAIN(TestDPrtdll)
#include "tst_dprtdll.moc"
