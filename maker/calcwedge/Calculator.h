#pragma once
// The arithmetic of the pocket calculator: digits are typed into an entry,
// operators work left to right as they are pressed (2 + 3 × 4 = gives 20),
// "=" finishes the pending operation, C starts over. A division by zero
// or a result out of range shows an error until C.

#include <QString>

class Calculator
{
public:
    enum class Operation { None, Add, Subtract, Multiply, Divide };

    void digit(int value); // 0 to 9
    void operation(Operation op);
    void equals();
    void clear();

    QString display() const;
    bool hasError() const { return m_error; }

    // Longest entry, in digits.
    static constexpr int MaxDigits = 15;

private:
    double shownValue() const;
    void finishPending();

    double m_accumulator = 0;
    Operation m_pending = Operation::None;
    QString m_entry;
    bool m_entering = false; // digits are being typed into m_entry
    bool m_error = false;
};
