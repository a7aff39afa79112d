#pragma once
// Where the household database lives, as [Database] Target in Pelvaro.ini
// names it: a file of this machine, opened by the embedded engine, or a
// database on a server ("host:path"). The connection and the back-up,
// restore and data reset all take the live database from here, so that
// they always work on the same file.

#include <QString>

namespace DatabaseTarget {

// The file name of the delivered database, relative to the program folder.
inline constexpr char kDelivered[] = "DbData/hAcunt.gdb";

// True when target names a database on a server: "host:path",
// "host/port:path", "inet://host/path" or "\\host\path". A local path
// is absolute, or relative without a ":".
bool isOnServer(const QString &target);

// The connection text for a Target setting: a server target as it stands;
// a local path made absolute, a relative one taken from the program folder
// (never the working folder); an empty setting names the delivered file.
QString resolve(const QString &setting);

// Takes the group's and others' rights off a local database file, so that
// a file made readable by a copy or an older version holds the household
// data for its owner only, as every other file of them does. The owner's
// rights stay; a server target and a missing file are left alone.
void narrowToOwner(const QString &target);

} // namespace DatabaseTarget
