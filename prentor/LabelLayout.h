#pragma once
// The direct-mail label: where its parts stand on the page, and the texts
// it prints. Lengths are tenths of a millimetre, positions measured from the
// paper's top-left corner.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

namespace label {

// A4 portrait.
inline constexpr QSizeF kPaperSize {2100.0, 2970.0};

// The page's margins around the printable frame.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Margins &) const = default;
};

// The margins for a label shifted leftShift to the right and topShift down.
// The frame keeps its size (the margins add up to 200 each way), so right
// and bottom go negative for shifts above 100.
Margins marginsFor(int leftShift, int topShift);

struct Layout {
    Margins margins;
    QRectF band;     // the band that carries the label, at the frame's corner
    QRectF outline;  // the dotted edge of the label
    QRectF address;  // address lines: centred, wrapped at blanks
    QRectF nameLine; // company, name and honorific: centred, one line
    QRectF postCode; // centred, one line
};

Layout layoutFor(int leftShift, int topShift);

// A shift as the combos hold it, read as a whole number: leading blanks and
// a sign are allowed, nothing else. Raises PlatformError
// "'<text>' is not a valid integer value" for any other text, the empty
// one included.
int shiftValue(const QString &text);

// The shifts that keep the label's dotted edge on the paper: from where its
// near edge meets the paper's edge to where its far edge does. Shifts
// beyond would print the label off the paper, or nothing at all.
struct ShiftLimits {
    int lowest = 0;
    int highest = 0;
    const char *name = ""; // as the dialog labels the combo
};
ShiftLimits leftShiftLimits();
ShiftLimits topShiftLimits();

// A shift as typed, on OK: its value when the label stays on the paper.
// Raises PlatformError: the conversion error of shiftValue() for a text
// that is no whole number, a message for the user naming the limits for
// one outside them.
int shiftOnPage(const QString &text, const ShiftLimits &limits);

// A shift as the settings file holds it: a whole number outside the limits
// (however large) becomes the nearer limit; any other text is kept as it
// stands, for OK to judge.
QString limitedShiftText(const QString &text, const ShiftLimits &limits);

// The name line: company, five blanks, name and the honorific in brackets.
QString nameLineText(const QString &company, const QString &name, const QString &honorific);
// The postal-code line: the code when it is to be printed, else nothing.
QString postLineText(const QString &postCode, bool printPostCode);

// A line of 42 code-page-949 bytes or more (after trailing blanks and
// control characters are cut) gets one blank near byte 41, where the
// address can wrap: after byte 41 when that byte is a character of its own,
// otherwise before the double-byte character that holds it. Such a line is
// returned without its trailing blanks; a shorter one comes back as given.
QString breakLongLine(const QString &text);

// The lines of a text wrapped at blanks to fit width, as advance measures
// a line. A word wider than the line stands on a line of its own; the blank
// at which a line breaks is dropped.
QStringList wrapAtBlanks(const QString &text, double width, const std::function<double(const QString &)> &advance);

// The postal search's clipboard answer: "Non" for no pick, otherwise the
// code as "ddd-ddd" followed directly by the address.
struct PostalPick {
    QString postCode;
    QString address;
};
std::optional<PostalPick> readPostalPick(const QString &clipboardText);

} // namespace label
