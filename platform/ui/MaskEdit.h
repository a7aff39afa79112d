#pragma once
// A one-line edit with an edit mask of the form "places;1;blank", as the
// forms give them: "####.##.##;1;_" (a date text yyyy.mm.dd) and "###-###"
// (a postal code). In the places part '#' admits a digit, '+' or '-', or
// nothing; every other character is a literal that stays in the text. The
// blank character (default '_') is what an empty place shows.
//
// maskedText() is the text as the program stores and compares it: one
// character per position, literals included, a blank (' ') in every empty
// place; so an empty date edit reads "    .  .  ". Qt's own text() drops
// the empty places and must not be used for that.

#include <QLineEdit>
#include <QList>

class MaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskEdit(QWidget *parent = nullptr);

    void setEditMask(const QString &mask);
    QString editMask() const { return m_editMask; }

    QString maskedText() const;
    // Takes a text position by position, as maskedText() gives it; a blank
    // or a character a place does not admit leaves that place empty.
    void setMaskedText(const QString &text);

    // Puts the caret at position, or after the last character when position
    // lies beyond it (the forms ask for 99 to mean "at the end").
    void setCursorPosition(int position);

private:
    QString m_editMask;
    QList<bool> m_isPlace; // per position: a place (true) or a literal
    QChar m_blank = u'_';
};
