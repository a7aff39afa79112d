#pragma once
// The two web calls of the update: whether an address can be opened, and
// fetching an address into a file. Both run to completion before they
// return, on a local event loop of the calling (GUI) thread, so other
// events keep being delivered meanwhile: a caller keeps its windows from
// acting (disables them) while it waits.

#include <QString>

// How long a call waits without any data arriving before it gives up.
constexpr int kReachableTimeoutMs = 15000;
constexpr int kDownloadTimeoutMs = 30000;

// True when the server answers at all, an error page included (after
// redirects); false for no connection or no answer within the timeout.
bool InternetReachable(const QString &address, int timeoutMs = kReachableTimeoutMs);

// Fetches the address into fileName, which is replaced only by a complete
// download with a success status; on any failure the file stays as it was.
bool DownloadToFile(const QString &address, const QString &fileName, int timeoutMs = kDownloadTimeoutMs);
