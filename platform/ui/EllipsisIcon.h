#pragma once
// The picture of an edit's trailing button that opens a search: an ellipsis.

#include <QIcon>

QIcon ellipsisIcon();
