#pragma once

#include "base/Geometry.h"

#include <QString>

namespace tb {

class ArrangingController;
class LauncherViewController;

// Where the rearranging targets are on screen, in one line that `tilebloom --state` adds after its
// first two, so scripts can press, drag and drop on real pixels and wait for the drag's steps:
//
//   cells=N ID@X,Y … grid=main|folder gridRect=X,Y,W,H cols=C pitch=DX,DY dots=K X,Y …
//   panel=X,Y,W,H|- title=X,Y|- drag=none|moving|ending dragged=ID|- hover=I|- detached=yes|no
//   bubble=none|growing|holding|fading hovering=ID|- folderExit=pending|idle
//
// Every position is in window points, rounded to whole points. `cells` lists each item of the
// shown grid (the open folder's when a panel is open), placeholders included, with its icon's
// centre, in the grid's order; `pitch` is the step from one cell to the next across and down, so
// the gap after a cell is half a pitch to its right. `dots` are the page dots' centres (none with
// fewer than two pages). `panel` and `title` are the open folder's panel and the centre of its
// title field. An id holding a space, a double quote or a backslash is written between double
// quotes with the last two escaped; the position follows the last '@'.
[[nodiscard]] QString arrangingGeometryLine(const LauncherViewController& launcher, const ArrangingController& arranging);

// The centre of the icon drawn in a grid cell of this frame (grid::iconFrameInCell).
[[nodiscard]] Point iconCentreInCell(const Rect& cellFrame);

}  // namespace tb
