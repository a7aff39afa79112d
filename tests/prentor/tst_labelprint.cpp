// The one-label report printed into PDF files: one page with one label,
// the texts and fonts asked for, the address wrapped at blanks, and the
// label moved on the paper by the shifts.

#include "FontSubstitutions.h"
#include "LabelLayout.h"
#include "PdfPrinters.h"
#include "PdfText.h"
#include "PrtqDm.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

LabelJob sampleJob()
{
    LabelJob job;
    job.fontName = QStringLiteral("바탕");
    job.address = QStringLiteral("서울 강남구 역삼동 123-4");
    job.nameLine = QStringLiteral("     홍길동(귀하)");
    job.postCode = QStringLiteral("135-080");
    return job;
}

} // namespace

class TestLabelPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePageWithTheLabel();
    void longAddressWrapsAtBlanks();
    void shiftsMoveTheLabel_data();
    void shiftsMoveTheLabel();

private:
    // Prints job with the report and answers the PDF file.
    QString print(const LabelJob &job);

    QTemporaryDir m_dir;
    PdfPrinters m_printers {{QStringLiteral("Desk")}, QStringLiteral("Desk"), m_dir.path()};
};

void TestLabelPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    installFontSubstitutions();
}

QString TestLabelPrint::print(const LabelJob &job)
{
    TPrtqDmf report(m_printers);
    report.job = job;
    report.Print();
    return m_printers.jobs->last().file;
}

void TestLabelPrint::onePageWithTheLabel()
{
    const QString file = print(sampleJob());

    QCOMPARE(m_printers.jobs->last().printer, QStringLiteral("Desk"));
    QCOMPARE(pdf::pageCount(file), 1);
    const QString text = pdf::text(file);
    for (const QString &expected : {QStringLiteral("서울 강남구 역삼동 123-4"), QStringLiteral("홍길동(귀하)"),
                                    QStringLiteral("135-080")})
        QVERIFY2(text.count(expected) == 1, qPrintable(text));
    // Address and name in the chosen face, the postal code in the report's own.
    const QString fonts = pdf::fonts(file);
    QVERIFY2(fonts.contains(QStringLiteral("NanumMyeongjo")), qPrintable(fonts));
    QVERIFY2(fonts.contains(QStringLiteral("NanumGothic")), qPrintable(fonts));
}

void TestLabelPrint::longAddressWrapsAtBlanks()
{
    LabelJob job = sampleJob();
    job.address = QStringLiteral("경상북도 포항시 남구 효자동 산31 포항공과대학교 학생생활관 21동 1004호");
    const QString text = pdf::text(print(job));

    const QStringList printedLines = text.split(u'\n', Qt::SkipEmptyParts);
    int addressLines = 0;
    for (const QString &line : printedLines) {
        if (line.contains(QStringLiteral("포항")) || line.contains(QStringLiteral("1004호")))
            ++addressLines;
    }
    QVERIFY2(addressLines == 2, qPrintable(text));
    // The lines break at blanks only: those of the address and the one put
    // in near byte 41 (inside 포항공과대학교 here).
    const QStringList printedWords = text.simplified().split(u' ');
    QVERIFY(printedWords.contains(QStringLiteral("포항공")));
    for (const QString &word : label::breakLongLine(job.address).split(u' '))
        QVERIFY2(printedWords.contains(word), qPrintable(word + u'\n' + text));
}

void TestLabelPrint::shiftsMoveTheLabel_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("right and down") << 100 << 50;
    QTest::newRow("as far right as the list goes") << 500 << 0;
    // The label's far edge on the paper's: the largest shifts taken.
    QTest::newRow("paper's far corner") << label::leftShiftLimits().highest << label::topShiftLimits().highest;
    QTest::newRow("paper's near corner") << label::leftShiftLimits().lowest << label::topShiftLimits().lowest;
}

void TestLabelPrint::shiftsMoveTheLabel()
{
    QFETCH(int, left);
    QFETCH(int, top);

    const QPointF unshifted = pdf::wordPosition(print(sampleJob()), QStringLiteral("135-080"));
    // The postal code stands in its box at 40.16 mm, 32.23 mm (29.1 x 6.61 mm).
    QVERIFY2(unshifted.x() > 40.1 * kPointsPerMm && unshifted.x() < 69.3 * kPointsPerMm, qPrintable(QString::number(unshifted.x())));
    QVERIFY2(unshifted.y() > 32.2 * kPointsPerMm && unshifted.y() < 38.9 * kPointsPerMm, qPrintable(QString::number(unshifted.y())));

    LabelJob job = sampleJob();
    job.leftShift = left;
    job.topShift = top;
    const QPointF shifted = pdf::wordPosition(print(job), QStringLiteral("135-080"));
    QVERIFY(qAbs(shifted.x() - unshifted.x() - left / 10.0 * kPointsPerMm) < 0.5);
    QVERIFY(qAbs(shifted.y() - unshifted.y() - top / 10.0 * kPointsPerMm) < 0.5);
}

QTEST_MAIN(TestLabelPrint)
#include "tst_labelprint.moc"
