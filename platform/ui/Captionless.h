#pragma once
// The base of every caption-less window: no frame from the window manager,
// a title strip of the form's own (each form lays out its strip and close
// button), moved by dragging its body, and a show handler that runs once,
// on the first show, like the forms' FormShow.
//
// The show handler runs as the window is about to appear, before the window
// system has the window: the size and place it sets go out with the window
// itself. Changed once the window system has it, a reparenting window
// manager would be taking the window into its frame while the change is
// reported, and Qt, asking where the window stands, would be told the
// corner of a frame not yet placed; a window without a frame is told of no
// later move, so that pop-ups and boxes would go by that wrong corner.

#include "Guard.h"

#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <QWindow>

template <typename Base>
class Captionless : public Base
{
public:
    explicit Captionless(QWidget *parent = nullptr, Qt::WindowFlags flags = {})
        : Base(parent, flags | Qt::FramelessWindowHint)
    {
    }

    bool hasBeenShown() const { return m_shown; }

    void setVisible(bool visible) override
    {
        if (visible && !m_shown && !this->isVisible()) {
            m_shown = true;
            guarded([this] { formShow(); });
        }
        Base::setVisible(visible);
    }

protected:
    // The form's show handler; runs once, guarded.
    virtual void formShow() {}

    // Presses that no child took (the body, the title strip, labels) move
    // the window: through the window system when it can, by hand otherwise.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !this->isWindow()) {
            Base::mousePressEvent(event);
            return;
        }
        QWindow *handle = this->windowHandle();
        if (handle && handle->startSystemMove()) {
            m_dragging = false;
        } else {
            m_dragging = true;
            m_dragOffset = event->globalPosition().toPoint() - this->pos();
        }
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging && (event->buttons() & Qt::LeftButton)) {
            this->move(event->globalPosition().toPoint() - m_dragOffset);
            event->accept();
            return;
        }
        Base::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_dragging && event->button() == Qt::LeftButton) {
            m_dragging = false;
            event->accept();
            return;
        }
        Base::mouseReleaseEvent(event);
    }

private:
    bool m_shown = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
