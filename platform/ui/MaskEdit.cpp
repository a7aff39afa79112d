#include "MaskEdit.h"

namespace {

bool admittedInPlace(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
}

// Characters with a meaning in Qt's input masks; as literals they are escaped.
bool isQtMaskMeta(QChar c)
{
    return QStringView(u"AaNnXx90Dd#HhBb<>![]{}\\;").contains(c);
}

} // namespace

MaskEdit::MaskEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void MaskEdit::setEditMask(const QString &mask)
{
    m_editMask = mask;
    const QStringList fields = mask.split(u';');
    const QString places = fields.value(0);
    const QString blankField = fields.value(2);
    m_blank = blankField.isEmpty() ? QChar(u'_') : blankField.at(0);

    m_isPlace.clear();
    QString qtMask;
    for (const QChar c : places) {
        const bool place = c == u'#';
        m_isPlace.append(place);
        if (!place && isQtMaskMeta(c))
            qtMask += u'\\';
        qtMask += c;
    }
    setInputMask(places.isEmpty() ? QString() : qtMask + u';' + m_blank);
}

QString MaskEdit::maskedText() const
{
    if (m_isPlace.isEmpty())
        return text();
    QString shown = displayText();
    shown.resize(m_isPlace.size(), m_blank);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (m_isPlace[i] && shown[i] == m_blank)
            shown[i] = u' ';
    }
    return shown;
}

void MaskEdit::setMaskedText(const QString &text)
{
    if (m_isPlace.isEmpty()) {
        setText(text);
        return;
    }
    // Qt reads a text for a mask by searching for the literals, which shifts
    // places when one is left blank; giving it every position avoids that.
    const QString places = m_editMask.section(u';', 0, 0);
    QString laidOut;
    for (qsizetype i = 0; i < m_isPlace.size(); ++i) {
        if (!m_isPlace[i]) {
            laidOut += places[i];
            continue;
        }
        const QChar c = i < text.size() ? text[i] : QChar(u' ');
        laidOut += admittedInPlace(c) ? c : m_blank;
    }
    setText(laidOut);
}

void MaskEdit::setCursorPosition(int position)
{
    QLineEdit::setCursorPosition(qBound(0, position, int(displayText().size())));
}
