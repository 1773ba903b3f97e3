#pragma once
// The layout of the item view. Every category is a horizontal band of the drawing area, as high
// as its share of the weights (descendants + 2 each); the Stop task takes a strip of its own at
// the bottom. A category's box is the band's first column (colWidth0 percent of the width) or
// the whole band when it has no branches; its branches split the band into equal rows of the
// second column (colWidth1 percent, or up to the right edge without sub-branches); sub-branches
// split their branch's row in the third column, up to the right edge. The boxes go to the items'
// rect, in view coordinates (without the model's origin).

#include <vector>

class CTaskItem;
class CTrackerModel;

// The Stop strip: 2 x the main font's height + 12 pixels, times scale (a printer's resolution
// against the screen's).
int StopStripHeight(int mainFontHeight, double scale);

// Places every item of the model in a drawing area of width x height pixels with a Stop strip
// of stopHeight pixels; clientWidth and clientHeight take the area's size. The number of items
// placed.
int LayoutItems(CTrackerModel& model, int width, int height, int stopHeight);

// The items of the category section (item null) or below an item, in element order.
void GetChildItems(const CTrackerModel& model, const CTaskItem* item, std::vector<CTaskItem*>& out);
