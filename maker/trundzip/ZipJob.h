#pragma once
// The zip engine behind TrundZip: packs the database files into one archive
// and unpacks them again. Its jobs are described by section "ZipList" of the
// settings file:
//
//   ZiptDir + ZipName  the archive (the two texts joined as they stand, so
//                      that the program finds the archive under the same name)
//   ZipFiles           files or masks, each ended by ";": the program names
//                      its one live database, "<folder>/hAcunt.gdb;"
//   ZipsDir            the folder to unpack into (restore only)
//
// Unpacking writes only plain file names that the masks' name patterns
// admit, and only inside the target folder: an archive with an entry that
// points elsewhere (an absolute path, "..") or is a link is refused whole,
// before anything is written. Every file written (the archive, the files
// unpacked) is written whole or not at all and readable by its owner only.
// Failures raise PlatformError with the text the user sees, which names
// no file.

#include <QString>
#include <QStringList>

class IniFile;

namespace zipjob {

enum Mode { BackUp = 0, Restore = 1 };

// The masks of a "ZipFiles" text: the pieces between ";", blanks around
// them dropped, empty pieces left out.
QStringList masksOf(const QString &zipFiles);

// Packs every file that the masks name into the archive, each under its
// base name. The archive is replaced only once the new one is complete.
// Answers the names packed; no file to pack is an error.
QStringList pack(const QString &archivePath, const QStringList &masks);

// Unpacks the entries whose plain names match one of the masks' name
// patterns into folder, replacing files of the same name. Entries are
// first written beside their targets and put in place only once every one
// has been read whole. Answers the names written; no matching entry is an
// error.
QStringList unpack(const QString &archivePath, const QString &folder, const QStringList &masks);

// Runs the job of mode with the "ZipList" settings.
void run(int mode, const IniFile &settings);

} // namespace zipjob
