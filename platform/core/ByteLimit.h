#pragma once
// Fitting an edited text into a limit of code-page-949 bytes.

#include <QString>

// After an insertion that ends at cursor (typing, pasting, a text set as a
// whole with the cursor at its end), drops whole characters just before the
// cursor until the text fits in maxBytes: what was inserted last is cut.
// If that is not enough the text is cut at its end. cursor follows the cut.
// maxBytes <= 0 means no limit.
void fitToByteLimit(QString &text, int &cursor, int maxBytes);
