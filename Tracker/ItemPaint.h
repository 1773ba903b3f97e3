#pragma once
// Painting the item view on a drawing context: the layout for the device, every category's
// band, the boxes with a border in the inverse of their colour (wider under the mouse, blinking
// on the active path), and the texts - each item's display text centred in its box and a
// category's start and end times in its top-left and bottom-left corners. On a printer the
// drawing area is the printable page, placed by its offset on the paper, and fonts, pens and
// fixed distances grow by the printer's resolution against the screen's.

class CDrawContext;
class CTaskItem;
class CTrackerModel;
class CTxt;

// The screen the view lives on: its resolution (the printer scale) and its full size (the
// corners of rounded boxes are 1/80 of it).
struct CItemViewScreen {
    int dpiY = 96;
    int width = 1280;
    int height = 800;
};

// The text of an item's box: the name (for the Stop task with the login summary), its shown
// time in brackets unless that is a whole number of days, and for the active item the marker
// of activeMarker that jumps from one side to the other every second. The length.
int GetDisplayText(const CTaskItem* item, CTxt& out);

// Paints the view. 0 when the tree was drawn; 1 when only a message was drawn (no view, no
// category) or nothing at all (the tree is being changed).
int PaintItemView(CTrackerModel& model, CDrawContext& dc, const CItemViewScreen& screen);
