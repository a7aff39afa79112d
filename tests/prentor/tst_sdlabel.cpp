// The shadowed label as it paints: where the shadow lies against the text
// for each direction and depth, the grey text of a disabled label, and an
// ampersand in the caption with and without accelerator display.

#include "SdLabel.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>

namespace {

const QColor kBackground(Qt::white);
const QColor kShadow(0xE0, 0x20, 0x20);
const QColor kText(0x00, 0x00, 0x40);

// The box of the pixels of exactly this colour.
QRect boxOf(const QImage &image, const QColor &colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A label with a large, hard-edged caption.
std::unique_ptr<TSdLabel> makeLabel(TShadowDirection direction, int depth)
{
    auto label = std::make_unique<TSdLabel>();
    label->setText(QStringLiteral("Print"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    font.setStyleStrategy(QFont::NoAntialias);
    label->setFont(font);
    label->resize(90, 40);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, kText);
    label->setPalette(palette);
    label->setShadowColor(kShadow);
    label->setShadowDirection(direction);
    label->setShadowDepth(depth);
    return label;
}

// The label painted with only its text (a shadow that leaves no trace), and
// with only its shadow.
QImage textOnly(TSdLabel &label)
{
    const QColor shadow = label.ShadowColor();
    label.setShadowColor(Qt::transparent);
    const QImage image = label.grab().toImage();
    label.setShadowColor(shadow);
    return image;
}

QImage shadowOnly(TSdLabel &label)
{
    const QPalette palette = label.palette();
    QPalette hidden = palette;
    hidden.setColor(QPalette::WindowText, Qt::transparent);
    label.setPalette(hidden);
    const QImage image = label.grab().toImage();
    label.setPalette(palette);
    return image;
}

} // namespace

class TestSdLabel : public QObject
{
    Q_OBJECT

private slots:
    void shadowLiesAsDirected_data();
    void shadowLiesAsDirected();
    void disabledTextIsGrey();
    void ampersandFollowsAccelDisplay();
};

void TestSdLabel::shadowLiesAsDirected_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QPoint>("textFromShadow");

    QTest::newRow("up left, as the label dialog has it") << int(sdUpLeft) << 1 << QPoint(1, 1);
    QTest::newRow("up right") << int(sdUpRight) << 3 << QPoint(-3, 3);
    QTest::newRow("down left") << int(sdDnLeft) << 3 << QPoint(3, -3);
    QTest::newRow("down right") << int(sdDnRight) << 3 << QPoint(-3, -3);
    QTest::newRow("depth 0") << int(sdDnRight) << 0 << QPoint(0, 0);
}

void TestSdLabel::shadowLiesAsDirected()
{
    QFETCH(int, direction);
    QFETCH(int, depth);
    QFETCH(QPoint, textFromShadow);

    auto label = makeLabel(TShadowDirection(direction), depth);
    const QRect text = boxOf(textOnly(*label), kText);
    const QRect shadow = boxOf(shadowOnly(*label), kShadow);
    QVERIFY(!text.isEmpty());
    QCOMPARE(text.size(), shadow.size());
    QCOMPARE(text.topLeft() - shadow.topLeft(), textFromShadow);

    // Both together: the text lies over the shadow.
    const QImage both = label->grab().toImage();
    QCOMPARE(boxOf(both, kText), text);
    if (depth == 0)
        QVERIFY(boxOf(both, kShadow).isEmpty());
    else
        QVERIFY(!boxOf(both, kShadow).isEmpty());
}

void TestSdLabel::disabledTextIsGrey()
{
    auto label = makeLabel(sdDnRight, 3);
    label->setEnabled(false);
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    QVERIFY(grey.rgb() != kText.rgb());

    const QImage image = label->grab().toImage();
    QVERIFY(boxOf(image, kText).isEmpty());
    QVERIFY(!boxOf(image, grey).isEmpty());
    QVERIFY(!boxOf(image, kShadow).isEmpty());
}

void TestSdLabel::ampersandFollowsAccelDisplay()
{
    auto plain = makeLabel(sdDnRight, 3);
    plain->setText(QStringLiteral("AB"));
    const QImage plainText = textOnly(*plain);
    const QImage plainShadow = shadowOnly(*plain);

    auto label = makeLabel(sdDnRight, 3);
    label->setText(QStringLiteral("A&B"));

    // Shown as an accelerator: the B underlined in both copies.
    QVERIFY(label->showAccelChar());
    const QImage accelText = textOnly(*label);
    const QImage accelShadow = shadowOnly(*label);
    QVERIFY(boxOf(accelText, kText).bottom() > boxOf(plainText, kText).bottom());
    QVERIFY(boxOf(accelShadow, kShadow).bottom() > boxOf(plainShadow, kShadow).bottom());

    // Without it the ampersand is drawn as a character and nothing is underlined.
    label->setShowAccelChar(false);
    const QRect literalText = boxOf(textOnly(*label), kText);
    const QRect literalShadow = boxOf(shadowOnly(*label), kShadow);
    QCOMPARE(literalText.bottom(), boxOf(plainText, kText).bottom());
    QCOMPARE(literalShadow.bottom(), boxOf(plainShadow, kShadow).bottom());
    QVERIFY(literalText.width() > boxOf(accelText, kText).width() + 5);
    QVERIFY(literalShadow.width() > boxOf(accelShadow, kShadow).width() + 5);
}

QTEST_MAIN(TestSdLabel)
#include "tst_sdlabel.moc"
