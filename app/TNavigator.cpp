#include "TNavigator.h"

#include "RowModel.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

// The frame around the button that has the navigator's focus.
class ButtonFocusFrame final : public QWidget
{
public:
    explicit ButtonFocusFrame(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
};

} // namespace

TNavigator::TNavigator(QWidget *parent)
    : QWidget(parent)
{
    const QStyle::StandardPixmap icons[4] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                             QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    const char *tips[4] = {"처음", "이전", "다음", "마지막"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icons[i]));
        b->setToolTip(QString::fromUtf8(tips[i]));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        m_buttons[i] = b;
    }
    setFocusPolicy(Qt::TabFocus);
    m_focusFrame = new ButtonFocusFrame(this);
    updateButtons();
}

void TNavigator::setModel(RowModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &RowModel::currentRowChanged, this, &TNavigator::updateButtons);
    updateButtons();
}

void TNavigator::click(Button which)
{
    if (!m_model || m_model->isEmpty())
        return;
    const int current = m_model->currentRow();
    const int last = m_model->rowCount() - 1;
    switch (which) {
    case First: m_model->setCurrentRow(0); break;
    case Prior: m_model->setCurrentRow(current - 1); break;
    case Next: m_model->setCurrentRow(current + 1); break;
    case Last: m_model->setCurrentRow(last); break;
    }
}

void TNavigator::updateButtons()
{
    const bool rows = m_model && !m_model->isEmpty();
    const int current = rows ? m_model->currentRow() : 0;
    const int last = rows ? m_model->rowCount() - 1 : 0;
    m_buttons[First]->setEnabled(rows && current > 0);
    m_buttons[Prior]->setEnabled(rows && current > 0);
    m_buttons[Next]->setEnabled(rows && current < last);
    m_buttons[Last]->setEnabled(rows && current < last);
}

void TNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width() / 4;
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setGeometry(i * w, 0, i == 3 ? width() - 3 * w : w, height());
    placeFocusFrame();
}

void TNavigator::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_focused = Button(std::max(int(First), m_focused - 1));
        placeFocusFrame();
        break;
    case Qt::Key_Right:
        m_focused = Button(std::min(int(Last), m_focused + 1));
        placeFocusFrame();
        break;
    case Qt::Key_Space:
        if (m_buttons[m_focused]->isEnabled())
            click(m_focused);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TNavigator::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    placeFocusFrame();
}

void TNavigator::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    placeFocusFrame();
}

void TNavigator::placeFocusFrame()
{
    m_focusFrame->setGeometry(m_buttons[m_focused]->geometry());
    m_focusFrame->raise();
    m_focusFrame->setVisible(hasFocus());
}
