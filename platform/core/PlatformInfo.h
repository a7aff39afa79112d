#pragma once
// What the program asks of the operating system beyond Qt: the version
// record that the version classification reads, whether this is a 32-bit
// process on a 64-bit kernel, and the height of a window caption.
//
// On Linux the version record and the caption height are settings in the
// section "Platform" of Pelvaro.ini (keys PlatformId, MajorVersion,
// MinorVersion, BuildNumber, ServicePack, CaptionHeight) with the defaults
// below: a version record of zeros (classified as "not classified") and a
// caption of 22 pixels.

#include <QString>

struct OsVersionRecord {
    quint32 platformId = 0;
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
    QString servicePack;
};

namespace PlatformInfo {

OsVersionRecord versionRecord();

// True for a 32-bit process on a 64-bit kernel. ok is false when the
// kernel cannot be asked.
bool isWow64Process(bool *ok);

int captionHeight();

} // namespace PlatformInfo
