// Writes as many bytes as its second argument says to the path of its first,
// whole or not at all: exit code 0 when written, 1 when the writer reported
// a failure (its reason on standard error).

#include "SafeSave.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QString error;
    const QByteArray data(std::atoi(argv[2]), 'x');
    if (SafeSave::writeWhole(QFile::decodeName(argv[1]), data, SafeSave::kPrivate, &error))
        return 0;
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
}
