#pragma once
// A file's owner, group and other permission bits, without the bits Qt adds
// for the user running the test, so that 0600 compares as 0600.

#include <QFile>

inline QFile::Permissions modeBits(const QString &path)
{
    return QFile::permissions(path) & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}
