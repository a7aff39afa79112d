#pragma once
// What the program's forms share when they lay themselves out: the font of
// the forms, colours given as Windows colour values, labels at a place, and
// the texts several forms show alike.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class ByteLimitedLineEdit;
class QLabel;
class QWidget;

namespace FormKit {

// The forms' font; substituted by a Nanum font on Linux.
inline const QString kFontName = QStringLiteral("굴림");
// The program's settings file, always in the program folder.
inline const QString kSettingsFile = QStringLiteral("Pelvaro.ini");
// Shown when a date edit is left with a text that cannot be a date.
inline const QString kDateFormatMessage = QStringLiteral("날짜입력 형식이 틀렸습니다. 예)2006.05.27");

QFont pixelFont(int pixels, bool bold = false);
// A Windows colour value: red in the low byte, then green, then blue.
QColor windowsColour(quint32 colour);
// The colour of a control's text, whatever kind of control it is.
void setTextColour(QWidget *widget, const QColor &colour);
// A label sized to its caption at a position, or set to a place.
QLabel *label(QWidget *parent, const QString &caption, int left, int top);
QLabel *label(QWidget *parent, const QString &caption, const QRect &place);

// The navy text of the entry dialog's edits.
inline const QColor kNavy(0, 0, 128);
// An edit of the entry dialog: one line high, navy text, limited in bytes.
ByteLimitedLineEdit *navyEdit(QWidget *parent, int left, int top, int width, int bytes);

} // namespace FormKit
