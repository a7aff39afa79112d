#pragma once
// TrundLib: the maker's general library of text, number and date-text
// operations, the version tests and the two message boxes.
//
// Every length, width, position and count here is a code-page-949 byte
// count (an ASCII character 1, a Hangul syllable 2); positions are 1-based.
// "Trimmed" means without leading and trailing characters of code 0 to 32.
// Conversion failures raise PlatformError with the platform's texts.

#include "PlatformInfo.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

// Money: a signed count of ten-thousandths (four fixed decimals).
using Currency = qint64;

// amount * 10,000 rounded to the nearest integer; raises PlatformError for
// a value that does not fit.
Currency ToCurrency(double amount);
double CurrencyToDouble(Currency value);
// a + b and a - b; raise the same error as ToCurrency when the result does
// not fit.
Currency AddCurrency(Currency a, Currency b);
Currency SubtractCurrency(Currency a, Currency b);

// Padding and alignment. Texts longer than the width are never cut.
QString PadLeft(const QString &text, int width, QChar ch);
QString StringOfCharB(QChar ch, int count);
QString RepeatChar(QChar ch, int count);
QString AlignRight(QChar ch, const QString &text, int width);
QString AlignLeft(QChar ch, const QString &text, int width);
// Leading blanks that centre text in width; the untrimmed length counts.
QString CenterText(const QString &text, int width);
QString RemoveChar(QChar ch, const QString &text);
QString RemoveSpaces(const QString &text);
QString TrimLeftStr(const QString &text);
QString TrimRightStr(const QString &text);

// The part of text from the byte position start up to (not including) the
// next sep; to the end when there is none; empty when start lies beyond.
QString CopyUntil(int start, QChar sep, const QString &text);

// Money text "\1,234" (or "-\1,234") right-aligned in width; dropSign 1
// removes the currency sign. An empty text or one longer than width shows 0.
QString FormatMoneyText(int dropSign, const QString &text, int width);
QString FormatMoney(int width, Currency value);
// Number text "1,234.57" right-aligned in width, then by mode: 1 without
// decimals, 2 with two, 3 with one (cut, not rounded again).
QString FormatNumberText(int mode, const QString &text, int width);
QString FormatNumber(int mode, int width, Currency value);

// Telephone texts: typed "010-1234-5678" <-> stored "( 010)1234-5678".
QString PhoneDashToParen(int areaWidth, const QString &text);
QString PhoneParenToDash(const QString &text);

// True when, without separators and blanks, 8 bytes or none remain.
bool IsDateText(QChar sep, const QString &text);
// Both date texts after 1990 and to not before from. A text that passes
// IsDateText but is no number (an emptied date mask) raises the
// conversion error.
bool IsDateRange(QChar sep, const QString &from, const QString &to);

// Version tests.
bool IsWow64();
// The version record classified into 0 to 15 (14 Vista, 15 Windows 7).
int WinVersionCodeOf(const OsVersionRecord &record);
int WinVersionCode();
bool IsVistaOr7();

// The two boxes through which the program talks to the user.
void ShowInfo(const QString &text);
// True only when the user answers Yes.
bool AskYesNo(const QString &question);
