#include "ByteLimitedLineEdit.h"
#include "ByteLimit.h"

#include <QValidator>

namespace {

// Every change of the edit's text passes through its validator, which may
// rewrite the text: the one place that sees typing, pasting, dropping,
// input-method commits and setText alike.
class ByteLimitValidator final : public QValidator
{
public:
    ByteLimitValidator(const ByteLimitedLineEdit *edit)
        : QValidator(const_cast<ByteLimitedLineEdit *>(edit))
        , m_edit(edit)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        fitToByteLimit(input, pos, m_edit->byteLimit());
        return Acceptable;
    }

private:
    const ByteLimitedLineEdit *m_edit;
};

} // namespace

ByteLimitedLineEdit::ByteLimitedLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new ByteLimitValidator(this));
}

void ByteLimitedLineEdit::setByteLimit(int bytes)
{
    m_byteLimit = qMax(0, bytes);
    // Cut as a text set as a whole: its first bytes stay.
    QString current = text();
    int end = int(current.size());
    fitToByteLimit(current, end, m_byteLimit);
    if (current != text())
        setText(current);
}

void ByteLimitedLineEdit::setCursorPosition(int position)
{
    QLineEdit::setCursorPosition(qBound(0, position, int(text().size())));
}
