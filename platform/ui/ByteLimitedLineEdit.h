#pragma once
// A one-line edit whose length limit counts code-page-949 bytes (a Hangul
// syllable two, an ASCII character one). Typing past the limit is refused;
// a pasted, dropped or composed text is cut to the room left; a text set as
// a whole keeps its first byteLimit() bytes. A character is never split.

#include <QLineEdit>

class ByteLimitedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ByteLimitedLineEdit(QWidget *parent = nullptr);

    // 0 (the default) means no limit. Lowering the limit cuts the text.
    void setByteLimit(int bytes);
    int byteLimit() const { return m_byteLimit; }

    // Puts the caret at position, or after the last character when position
    // lies beyond it (the forms ask for 99 to mean "at the end").
    void setCursorPosition(int position);

private:
    int m_byteLimit = 0;
};
