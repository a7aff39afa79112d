#include "SqlWaitCursor.h"

#include <QGuiApplication>

#include <optional>

namespace {

std::optional<QCursor> &installed()
{
    static std::optional<QCursor> cursor;
    return cursor;
}

} // namespace

void setSqlWaitCursor(const QCursor &cursor)
{
    // A cursor made from an image that failed to load is already Qt's arrow.
    installed() = cursor;
}

QCursor sqlWaitCursor()
{
    return installed().value_or(QCursor(Qt::ArrowCursor));
}

SqlWaitCursor::SqlWaitCursor()
{
    QGuiApplication::setOverrideCursor(sqlWaitCursor());
}

SqlWaitCursor::~SqlWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
