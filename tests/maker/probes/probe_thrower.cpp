// Exports that let an exception out, as a faulty library might. The
// exception's type and message live in this library, and its destructor
// reports itself, so a test sees whether it was gone before the unload.

#include "ProbeLog.h"

#include <exception>
#include <string>

PROBE_LOG_LIFETIME

namespace {

class ProbeError : public std::exception
{
public:
    explicit ProbeError(std::string message)
        : m_message(std::move(message))
    {
    }
    ProbeError(const ProbeError &) = default;
    ~ProbeError() override { probeLog("~ProbeError"); }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace

PROBE_EXPORT void dCalculate()
{
    probeLog("dCalculate");
    throw ProbeError("계산 엔진이 멈췄습니다");
}

PROBE_EXPORT void SpecialChr()
{
    probeLog("SpecialChr");
    throw 42;
}
