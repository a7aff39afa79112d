#pragma once
// The address book's rules that need no window: the contact groups of the
// settings file, the contact list statement, the postal-code texts, the
// postal pick text, the phone edits' keys and the contact to stand on
// after a delete.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class RowModel;

namespace Addr {

// The contact groups as the settings file keeps them, one text with ";"
// between the groups.
QString storedGroups();
// The groups of such a text in order; empty parts give no group.
QStringList groupsOf(const QString &stored);

// A contact's group, as its column holds it: four bytes of the code page
// (two Hangul syllables).
inline constexpr int kGroupBytes = 4;
// The first group of a group text that is wider than a contact's group
// can be; empty when every group fits.
QString tooWideGroup(const QString &stored);

// The group filter's first item: every group.
inline const QString kAllGroups = QStringLiteral("전체");

struct Statement {
    QString sql;           // lines joined by line breaks
    QVariantList bindings; // positional values for the '?' placeholders
};

// The contact list: those whose name contains nameSearch ("%" and "_" in it
// act as wildcards) unless it is blank, and of the group groupText unless it
// is the filter's first item kAllGroups; by name, then group.
Statement contactListStatement(const QString &nameSearch, const QString &groupText);

// The list's fields (MCD, SANGHO, MTEL, MFAX, ADDR, GUBN, EMAIL, ZIP, TAG,
// MMEMO and the calculated PostNo), with the grid's titles.
void defineContactColumns(RowModel &model);

// A stored postal code "123456" as shown, "123-456"; empty stays empty.
QString postNo(const QString &zip);
// A stored postal code as the postal-code edit takes it, place by place:
// an empty code leaves every place blank.
QString zipForEdit(const QString &zip);

// A memo as stored, its lines ended by CR LF (as the earlier program kept
// them and a database shared with it expects), from the memo edit's text,
// whose lines end in LF. (The edit itself shows CR LF, and a lone LF or CR
// of an older save, each as the end of one line.)
QString memoForStore(const QString &edited);

// A pick of the postal-code search: the postal code as the postal-code
// edit takes it and the address.
struct PostalPick {
    QString zip;
    QString address;
};
// The search's clipboard answer: nothing for "Non" (no pick), otherwise
// the code of its first seven characters and the address after them.
std::optional<PostalPick> postalPickOf(const QString &answer);

// A phone's column holds 15 characters of its stored form.
inline constexpr int kPhoneCharacters = 15;
// Whether a phone as typed fits its column once in its stored form.
bool phoneFits(const QString &typed);

// Whether a phone edit takes a typed key (its text as typed): digits, "-",
// Backspace and Enter, and the keys that type no character (arrows,
// Delete, Tab, Esc). Every other character is refused, control
// characters (the copy and paste keys) included.
bool phoneKeyAccepted(int key, const QString &text);

// The key to stand on after deleting the contact at current of a list whose
// keys are given in the list's order: the next contact's, or when it was
// the last the previous one's, or its own when it was the only one.
QString keyAfterDelete(const QStringList &keysInOrder, int current);

} // namespace Addr
