#include "MoveText.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

namespace {

class FontTextMetrics final : public MoveTextMetrics
{
public:
    explicit FontTextMetrics(const QFont &font)
        : m_metrics(font)
        , m_pixelSize(QFontInfo(font).pixelSize())
    {
    }
    int lineHeight() const override
    {
        // The cell height plus the leading inside it, above the glyphs.
        const int cell = m_metrics.height();
        return cell + std::max(0, cell - m_pixelSize);
    }
    int textWidth(const QString &text) const override { return m_metrics.horizontalAdvance(text); }
    int ascent() const { return m_metrics.ascent(); }

private:
    QFontMetrics m_metrics;
    int m_pixelSize;
};

} // namespace

TMoveText::TMoveText(QWidget *parent)
    : QWidget(parent)
    , m_timer(this)
{
    resize(200, 20);
    m_color = palette().color(QPalette::Button);
    QFont start(QStringLiteral("굴림체"));
    start.setPointSize(10);
    setFont(start);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    m_engine.timerChanged = [this] { syncTimer(); };
    m_engine.paintNow = [this] { repaint(); };
    m_engine.changed = [this] { update(); };
    m_engine.onBegin = [this] { emit begun(); };
    m_engine.onStep = [this] { emit stepped(); };
    m_engine.onEnd = [this] { emit ended(); };
    connect(&m_timer, &QTimer::timeout, this, [this] { m_engine.tick(); });
    syncTimer();
}

void TMoveText::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TMoveText::syncTimer()
{
    if (m_timer.interval() != m_engine.speed())
        m_timer.setInterval(m_engine.speed());
    if (!m_engine.running())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void TMoveText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        update();
}

void TMoveText::paintEvent(QPaintEvent *)
{
    const FontTextMetrics metrics(font());
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    painter.setFont(font());
    for (const GlyphRun &run : m_engine.frame(metrics, width(), height())) {
        switch (run.ink) {
        case GlyphRun::Text: painter.setPen(palette().color(QPalette::WindowText)); break;
        case GlyphRun::Highlight: painter.setPen(palette().color(QPalette::Light)); break;
        case GlyphRun::Shadow: painter.setPen(palette().color(QPalette::Dark)); break;
        }
        painter.drawText(run.x, run.y + metrics.ascent(), run.text);
    }
}
