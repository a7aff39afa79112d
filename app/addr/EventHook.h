#pragma once
// An event filter made of a function: the address book and the contact
// page hook their controls' keys and the dialog's first show with it,
// beside the filters their windows already have.

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

class EventHook final : public QObject
{
public:
    // filter answers true to stop the event; the hook lives as a child of parent.
    EventHook(QObject *parent, std::function<bool(QObject *, QEvent *)> filter)
        : QObject(parent)
        , m_filter(std::move(filter))
    {
    }

    void watch(QObject *watched) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_filter;
};
