#pragma once
// Starting other programs without handing them our open files. The embedded
// database engine keeps the database file and its lock open without
// close-on-exec; a child that inherits them keeps the database locked after
// this program has ended (an updater restarting the program then finds its
// own database in use).

#include <QString>
#include <QStringList>

namespace ChildProcess {

// Marks every open file descriptor above the standard three close-on-exec,
// so that no program started after this call inherits it. Call it right
// before anything that starts a program, also indirectly (opening an
// address with the desktop's handler does).
void keepOpenFilesFromChildren();

// Closes every descriptor above the standard three: for a program started
// by another one, before it opens anything of its own.
void closeInheritedFiles();

// QProcess::startDetached with the files kept back; an argument list, no shell.
bool startDetached(const QString &program, const QStringList &arguments = {},
                   const QString &workingDirectory = {}, qint64 *pid = nullptr);

} // namespace ChildProcess
