#pragma once
#include <QString>
#include <stdexcept>

// The error the program raises where the original raised a platform
// exception; its message is what the standard error box shows.
class PlatformError : public std::runtime_error
{
public:
    explicit PlatformError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

// An error whose text was written for the user: in the program's language,
// naming no file or folder of the program's own.
class UserError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// An error the database engine or its driver reported. Its text is the
// engine's own (in English, and it may name the database file): kept for
// diagnostics, while the user is told in words of our own.
class DatabaseError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// The text of any exception, for the standard error box.
inline QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The text for a failure that carries none. Made on the heap: a plug-in
// may be unloaded while the text is still shown.
inline QString unknownErrorText()
{
    return QString::fromUtf8("알 수 없는 오류가 발생했습니다.");
}
