#pragma once
// The base of every caption-less window: no frame from the window manager,
// a title strip of the form's own (each form lays out its strip and close
// button), moved by dragging its body, and a show handler that runs once,
// on the first show, like the forms' FormShow.

#include "Guard.h"

#include <QMouseEvent>
#include <QPoint>
#include <QShowEvent>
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

protected:
    // The form's show handler; runs once, guarded.
    virtual void formShow() {}

    void showEvent(QShowEvent *event) override
    {
        Base::showEvent(event);
        if (!m_shown && !event->spontaneous()) {
            m_shown = true;
            guarded([this] { formShow(); });
        }
    }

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
            m_dragOffset = event->globalPosition().toPoint() - this->frameGeometry().topLeft();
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
