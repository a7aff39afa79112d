#pragma once
// The screen cursor shown while the program writes to the database. An
// SqlWaitCursor puts it up for as long as the object lives and takes it
// down again on every way out of the scope, exceptions included. Scopes may
// nest; each one takes down only its own.

#include <QCursor>

// Installs the program's SQL-wait cursor (the main window does this when it
// is created). Until then the arrow shows, and so it does when the cursor
// given has no image (a cursor resource that could not be loaded).
void setSqlWaitCursor(const QCursor &cursor);
QCursor sqlWaitCursor();

class SqlWaitCursor
{
public:
    SqlWaitCursor();
    ~SqlWaitCursor();
    SqlWaitCursor(const SqlWaitCursor &) = delete;
    SqlWaitCursor &operator=(const SqlWaitCursor &) = delete;
};
