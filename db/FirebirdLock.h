#pragma once
// The embedded engine keeps its lock and shared-memory files in the folder
// named by FIREBIRD_LOCK, by default a system folder that an ordinary user
// may not write. Call this before the first attach in the process.

#include <QString>

// Sets FIREBIRD_LOCK, when it is not set, to a private folder of the user
// (under XDG_RUNTIME_DIR, else under the user's cache folder) and creates
// that folder. Answers the folder in use.
QString ensureFirebirdLockFolder();
