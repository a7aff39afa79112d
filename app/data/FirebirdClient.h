#pragma once
// Small pieces for talking to the Firebird client library directly, shared
// by the list loader and the balance writer: status texts, descriptor
// areas and input parameters.

#include <QString>
#include <QVariant>

#include <ibase.h>

#include <memory>
#include <string>
#include <vector>

namespace FirebirdClient {

constexpr unsigned short kDialect = 3;
constexpr short kUtf8CharsetId = 4;

// The engine's message for a failed call.
QString statusText(const ISC_STATUS *status);
bool failed(const ISC_STATUS *status);
// Throws PlatformError with the engine's message when the call failed.
void check(const ISC_STATUS *status);

struct SqldaDeleter {
    void operator()(XSQLDA *da) const;
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;
// A descriptor area for count variables (at least one).
Sqlda makeSqlda(int count);

// Input values, converted to types the engine coerces to the parameter's.
class InputBuffer
{
public:
    // The variables point into the slots, so they are made once, up front.
    explicit InputBuffer(int count) { m_slots.reserve(size_t(count)); }

    void bind(XSQLVAR &var, const QVariant &value);

private:
    struct Slot {
        std::string bytes;
        short indicator = 0;
    };
    std::vector<Slot> m_slots;
};

} // namespace FirebirdClient
