#pragma once
// Where a dialog opened from the docked lists stands: at a fixed offset from
// the main window's top-left corner while the main window is maximised,
// otherwise centred on the main window by a nominal size that each opener
// names (not necessarily the dialog's own size).

#include <QPoint>

struct MainWindowBox {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    bool maximised = false;
};

struct DialogPlacementRule {
    int maximisedTop = 0;  // offset from the main window's top when maximised
    int maximisedLeft = 0; // offset from the main window's left when maximised
    int nominalHeight = 0; // the height centred on the main window otherwise
    int nominalWidth = 0;
};

// start + (extent - nominal) / 2, the halving truncating toward zero also
// when the nominal size is larger than the main window.
int centredStart(int start, int extent, int nominal);

// The dialog's top-left corner: x is its left, y its top.
QPoint placeDialog(const MainWindowBox &main, const DialogPlacementRule &rule);
