#pragma once
#include <QString>

// The folder that holds Pelvaro.ini, DbData/, post.cds and the plug-ins:
// the folder of the running executable, or PELVARO_HOME when it is set.
// Plug-ins run inside their host and so resolve the host's folder.
// The result always ends with '/'.
QString programFolder();

// programFolder() + name.
QString programFile(const QString &name);
