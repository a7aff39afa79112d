#include "dMdul.h"
#include "PlatformError.h"

TdMf *dMf = nullptr;

TdMf::TdMf(QObject *parent)
    : QObject(parent)
{
}

TdMf::~TdMf() = default;

void TdMf::setDatabasePath(const QString &) {}

void TdMf::connectWrite()
{
    throw PlatformError(QStringLiteral("database not available"));
}

bool TdMf::isWriteConnected() const
{
    return false;
}

void TdMf::closeAll() {}
