#include "DialogPlacement.h"

int centredStart(int start, int extent, int nominal)
{
    // C++ integer division truncates toward zero, as the placement requires.
    return start + (extent - nominal) / 2;
}

QPoint placeDialog(const MainWindowBox &main, const DialogPlacementRule &rule)
{
    if (main.maximised)
        return {main.left + rule.maximisedLeft, main.top + rule.maximisedTop};
    return {centredStart(main.left, main.width, rule.nominalWidth),
            centredStart(main.top, main.height, rule.nominalHeight)};
}
