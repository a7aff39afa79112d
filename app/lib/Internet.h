#pragma once
// The two web calls of the update: whether an address can be opened, and
// fetching an address into a file. Both run to completion before they
// return, on a local event loop of the calling (GUI) thread, so other
// events keep being delivered meanwhile: a caller keeps its windows from
// acting (disables them) while it waits.
//
// Every call ends by its deadline, however slowly the server keeps
// sending, and reads no more than it needs.

#include <QString>

// Overall deadlines.
constexpr int kReachableDeadlineMs = 15 * 1000;
constexpr int kSignatureDeadlineMs = 30 * 1000;
constexpr int kArchiveDeadlineMs = 5 * 60 * 1000;
// A download also gives up when no data arrive for this long.
constexpr int kStallTimeoutMs = 30 * 1000;

// True when the server answers at all, an error page included; only the
// answer's head is read. False for no connection or no answer by the
// deadline.
bool InternetReachable(const QString &address, int deadlineMs = kReachableDeadlineMs);

enum class Download {
    Fetched,
    Failed,   // no connection, an error status, or the deadline passed
    TooLarge, // more than maxBytes announced or sent
    NotSaved, // the file could not be written
};

// Fetches the address into fileName, streamed to disk; the file is
// replaced only by a complete download with a success status, and stays
// as it was on any other outcome.
Download DownloadToFile(const QString &address, const QString &fileName, qint64 maxBytes, int deadlineMs);
