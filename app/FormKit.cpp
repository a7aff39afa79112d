/*
 * Small builders the forms share: pixel-sized fonts, colours unpacked from Windows values, palette
 * text colours, placed labels and the entry dialog's byte-limited edits.
 */
#include "FormKit.h"

#include "ByteLimitedLineEdit.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace FormKit {

QFont pixelFont(int pixels, bool bold)
{
    QFont font(kFontName);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QColor windowsColour(quint32 colour)
{
    // 0x00804020 gives red 0x20, green 0x40 and blue 0x80; the top byte is dropped.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    // All three text roles are set so edits, labels and buttons take the colour alike.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QLabel *label(QWidget *parent, const QString &caption, int left, int top)
{
    auto *result = new QLabel(caption, parent);
    result->move(left, top);
    // Sized after the move: the caption sets the size, the position stays as given.
    result->adjustSize();
    return result;
}

QLabel *label(QWidget *parent, const QString &caption, const QRect &place)
{
    auto *result = new QLabel(caption, parent);
    result->setGeometry(place);
    return result;
}

ByteLimitedLineEdit *navyEdit(QWidget *parent, int left, int top, int width, int bytes)
{
    auto *edit = new ByteLimitedLineEdit(parent);
    edit->setByteLimit(bytes);
    edit->setGeometry(left, top, width, 21);
    setTextColour(edit, kNavy);
    return edit;
}

} // namespace FormKit
