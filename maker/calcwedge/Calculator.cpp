#include "Calculator.h"

#include <cmath>

namespace {

QString formatValue(double value)
{
    if (value == 0)
        return QString::fromLatin1("0"); // no "-0"
    return QString::number(value, 'g', Calculator::MaxDigits);
}

} // namespace

void Calculator::digit(int value)
{
    if (m_error || value < 0 || value > 9)
        return;
    if (!m_entering) {
        m_entry.clear();
        m_entering = true;
    }
    if (m_entry == u"0")
        m_entry.clear();
    if (m_entry.size() < MaxDigits)
        m_entry += QChar(u'0' + value);
}

void Calculator::operation(Operation op)
{
    if (m_error)
        return;
    // Pressing one operator after another only changes the pending one.
    if (m_entering)
        finishPending();
    m_pending = op;
}

void Calculator::equals()
{
    if (m_error)
        return;
    finishPending();
    m_pending = Operation::None;
}

void Calculator::clear()
{
    *this = Calculator();
}

QString Calculator::display() const
{
    if (m_error)
        return QString::fromUtf8("오류");
    if (m_entering)
        return m_entry;
    return formatValue(m_accumulator);
}

double Calculator::shownValue() const
{
    return m_entering ? m_entry.toDouble() : m_accumulator;
}

void Calculator::finishPending()
{
    const double operand = shownValue();
    double result = operand;
    switch (m_pending) {
    case Operation::None: break;
    case Operation::Add: result = m_accumulator + operand; break;
    case Operation::Subtract: result = m_accumulator - operand; break;
    case Operation::Multiply: result = m_accumulator * operand; break;
    case Operation::Divide:
        if (operand == 0) {
            m_error = true;
            break;
        }
        result = m_accumulator / operand;
        break;
    }
    if (!std::isfinite(result))
        m_error = true;
    m_accumulator = m_error ? 0 : result;
    m_entering = false;
}
