#pragma once
// Calling a library that is loaded only for the moment of use: the maker's
// outside libraries and our own plug-ins. Each use loads the library from
// the program folder, calls one export and unloads the library again.

#include "Guard.h"
#include "Library.h"
#include "PlatformError.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <utility>

namespace makercall {
// The beep and the information box for a library that cannot be loaded.
void reportLoadFailure(const QString &fileName);
// The plain box with the error number for a missing export.
void reportMissingExport();
} // namespace makercall

// Loads fileName from the program folder, looks up exportName and hands the
// export's address, as Fn, to call (which passes the export its arguments).
// A library that does not load gives a beep and an information box, a
// missing export a box with the error number; neither calls anything. An
// exception out of the export is shown in the standard error box. The
// library is unloaded in every case. True when the export was called and
// returned normally.
//
//   makerCall<void (*)(std::int32_t)>("Foo.so", "bar", [&](auto bar) { bar(1); });
template <typename Fn, typename Call>
bool makerCall(const QString &fileName, const char *exportName, Call &&call)
{
    Library library(Library::inProgramFolder(fileName));
    if (!library.load()) {
        makercall::reportLoadFailure(fileName);
        return false;
    }
    const Fn function = library.resolveAs<Fn>(exportName);
    if (!function) {
        library.unload();
        makercall::reportMissingExport();
        return false;
    }

    // The exception object, its type and its message may all live in the
    // library: take a copy of the text and let the catch block end (which
    // destroys the object) before the library is unloaded.
    bool failed = false;
    QString error;
    try {
        std::forward<Call>(call)(function);
    } catch (const std::exception &e) {
        failed = true;
        error = messageOf(e);
    } catch (...) {
        failed = true;
        error = unknownErrorText();
    }
    library.unload();
    if (failed)
        showStandardError(error);
    return !failed;
}

// The web host of the maker's site (Pelvaro.ini, section "Web", key "Host").
QString webHost();

// Opens the help page pageName of the maker's site in the web-page window,
// at the right edge of the primary screen.
void ShowWebHelp(const QString &pageName);
// The special-character picker; true when it was called and returned, so
// that its answer on the clipboard is there to be read.
bool ShowSpecialChars();
// The calculator.
void ShowCalculator();
// The zip job: mode 0 backs up, 1 restores; it reads section "ZipList" of
// the settings file iniFileName (a name in the program folder, no path).
void RunZip(int mode, const QString &iniFileName);
