#pragma once
// The address book's calls of the two plug-ins, each loaded from the
// program folder for the moment of the call (makerCall).

#include <QString>

// The postal-code search of Postrove (PostNmbr) at top and left, height
// high and 454 wide; it answers on the clipboard. True when the export was
// called and returned, so that its answer is there to be read.
bool ShowPostalLookup(int top, int left, int height);

// The label dialog of Prentor (dPrtdll) at top and left, fed from the
// section "Prentor" of the settings file iniFileName (a name in the program
// folder, passed as a counted-text constant).
void printAddressLabel(int top, int left, const QString &iniFileName);
