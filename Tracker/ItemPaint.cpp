/*
 * Paints the item view onto a screen or printer draw context. PaintItemView sets the origin and
 * scale from the device, lays the items out, fills each category's full-width band, and draws the
 * boxes recursively. A second pass then draws every label, so no box covers a text. CPainter
 * carries the per-call scale, the rounded-corner size and the model, and adds the model's origin
 * to every coordinate it draws. GetDisplayText builds the label, including the Stop task's login
 * line and the blinking marker of the active item.
 */
#include "Tracker/ItemPaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/Graph/DrawContext.h"
#include "Core/Graph/HLXGraph.h"
#include "Tracker/Duration.h"
#include "Tracker/ItemLayout.h"
#include "Tracker/TrackerModel.h"

namespace {

// The names are indexed by font slot, so a slot must be below 5.
const char* const kFontNames[5] = {"Main", "Time", "Small", "ToolTip", "Active"};

// The model's font of a slot; the registry's entry of that name when the model has none yet.
const CHLX_Font* ModelFont(const CTrackerModel& model, int slot) {
    if (model.fonts[slot]) return model.fonts[slot];
    return CHLXGraph::Instance()->GetFontObject(kFontNames[slot], 1);
}

// One device's drawing state: scale and origin.
struct CPainter {
    CTrackerModel& model;
    CDrawContext& dc;
    double scale = 1.0;
    int cornerX = 0, cornerY = 0;  // ellipse of rounded corners

    int Scaled(int n) const { return static_cast<int>(std::lround(n * scale)); }

    RECT Offset(RECT r) const {
        r.left += model.originX;
        r.right += model.originX;
        r.top += model.originY;
        r.bottom += model.originY;
        return r;
    }

    void SelectFont(int slot) {
        const CHLX_Font* font = ModelFont(model, slot);
        CFontDesc desc = font ? font->font : CFontDesc();
        // The font size scales with the device, down to at least 1.
        desc.size = std::max(1, Scaled(desc.size));
        dc.SelectFont(desc);
    }

    void TextAt(int x, int y, const char* text) {
        dc.TextOut(x + model.originX, y + model.originY, text, -1);
    }

    void DrawBox(const CTaskItem* item);
    void DrawTexts(const CTaskItem* item);
};

void CPainter::DrawBox(const CTaskItem* item) {
    int width = 2;
    if (item->flags & ITEM_HOT) width = 6;
    // The border of the active path blinks with the running seconds.
    if ((item->flags & (ITEM_ACTIVE | ITEM_ON_ACTIVE_PATH)) && item->currentSeconds % 2 == 0)
        width = 8;
    width = std::max(1, Scaled(width));
    dc.SelectPen(CPenDesc{PS_SOLID, width, CHLX_Color::InvertColor(item->colour)});
    dc.SelectBrush(CBrushDesc{item->colour, BS_SOLID});

    RECT r = Offset(item->rect);
    // Insetting by half the pen width keeps the border inside the item's box: a width of 8 moves
    // each side in by 4.
    const int half = width / 2;
    r.left += half;
    r.top += half;
    r.right -= half;
    r.bottom -= half;
    if (model.flags & TRK_ROUND_BOXES) {
        dc.RoundRect(r, cornerX, cornerY);
    } else {
        dc.Rectangle(r);
    }

    std::vector<CTaskItem*> children;
    GetChildItems(model, item, children);
    // Children are drawn after their parent, so their boxes lie on top of its box.
    for (const CTaskItem* child : children) DrawBox(child);
}

void CPainter::DrawTexts(const CTaskItem* item) {
    const RECT& box = item->rect;
    SelectFont(item->flags & (ITEM_ACTIVE | ITEM_ON_ACTIVE_PATH) ? FONT_ACTIVE : FONT_MAIN);
    dc.SetBkColor(item->colour);
    dc.SetTextColor(CHLX_Color::InvertColor(item->colour));

    CTxt text;
    GetDisplayText(item, text);
    const SIZE extent = dc.GetTextExtent(text, -1);
    int y = box.top + (box.Height() - extent.cy) / 2;
    // The Stop label is lifted by half a line, which leaves room below it for the second line.
    if (item->flags & ITEM_STOP) y -= extent.cy / 2;
    TextAt(box.left + (box.Width() - extent.cx) / 2, y, text);

    if (item->level == ITEM_CATEGORY && (item->start.IsFilled() || item->end.IsFilled())) {
        SelectFont(FONT_TIME);
        CTextMetrics tm;
        // If the metrics cannot be read, the size of "0" stands in for the average character width
        // and the height.
        if (dc.GetTextMetrics(tm) < 0) {
            const SIZE one = dc.GetTextExtent("0", 1);
            tm.aveCharWidth = one.cx;
            tm.height = one.cy;
        }
        const int x = box.left + tm.aveCharWidth;
        CTxt when;
        if (item->start.IsFilled()) {
            item->start.GetTxt(when, DTF_MDY_TIME);
            // The start time sits 6 scaled pixels below the top of the box, and the end time one
            // line plus 6 pixels above its bottom.
            TextAt(x, box.top + Scaled(6), when);
        }
        if (item->end.IsFilled()) {
            item->end.GetTxt(when, DTF_MDY_TIME);
            TextAt(x, box.bottom - (tm.height + Scaled(6)), when);
        }
    }

    std::vector<CTaskItem*> children;
    GetChildItems(model, item, children);
    for (const CTaskItem* child : children) DrawTexts(child);
}

}  // namespace

int GetDisplayText(const CTaskItem* item, CTxt& out) {
    out.Empty();
    if (!item) return 0;
    CTrackerModel* model = item->model;
    CTxt name = item->name;
    // The Stop task's label adds the user and the time since login.
    if ((item->flags & ITEM_STOP) && model) {
        CTxt user, since;
        model->GetUserId(user);
        FormatDuration(since, model->GetSecondsSinceLogin());
        name.Format("%s (Login: %s %s)", static_cast<const char*>(item->name),
                    static_cast<const char*>(user), static_cast<const char*>(since));
    }

    CTxt shown;
    // A total that formats to nothing shows the bare name.
    if (FormatShownDuration(shown, item->totalSeconds + item->currentSeconds,
                            model && model->totalsInHours) == 0) {
        out = name;
    } else if (!(item->flags & ITEM_ACTIVE)) {
        out.Format("%s [%s]", static_cast<const char*>(name), static_cast<const char*>(shown));
    } else {
        char left[256] = "", right[256] = "";
        // The markers are fields 1 and 2 of activeMarker, split at '|'; each second alternates
        // between the right marker after the label and the left one before it.
        const char* markers = model ? static_cast<const char*>(model->activeMarker) : "";
        strfld(markers, '|', 1, 0, left, sizeof left);
        strfld(markers, '|', 2, 0, right, sizeof right);
        if (item->currentSeconds % 2 == 0) {
            out.Format("%s [%s]%s", static_cast<const char*>(name), static_cast<const char*>(shown),
                       right);
        } else {
            out.Format("%s%s [%s]", left, static_cast<const char*>(name),
                       static_cast<const char*>(shown));
        }
    }
    return out.GetLength();
}

int PaintItemView(CTrackerModel& model, CDrawContext& dc, const CItemViewScreen& screen) {
    const CDeviceCaps caps = dc.GetDeviceCaps();
    CPainter painter{model, dc};
    if (caps.isPrinter) {
        // The printer scale is the printer's dpiY over the screen's dpiY: 600 over 96 gives 6.25,
        // so a pen of 2 becomes 13.
        painter.scale = screen.dpiY > 0 ? static_cast<double>(caps.dpiY) / screen.dpiY : 1.0;
        model.originX = caps.offsetX;
        model.originY = caps.offsetY;
    } else {
        model.originX = 0;
        model.originY = 0;
    }
    model.clientWidth = caps.width;
    model.clientHeight = caps.height;
    // While the model is updating, the sizes are recorded but nothing is drawn, and 1 is returned.
    if (model.flags & TRK_UPDATING) return 1;

    std::vector<CTaskItem*> categories;
    GetChildItems(model, nullptr, categories);
    // Without a view or any category, a single message is drawn at 10,10 and 1 is returned.
    if (!model.view || categories.empty()) {
        CTxt text;
        if (!model.view) {
            text.Format("Missing main window for '%s'", static_cast<const char*>(model.filePath));
        } else {
            text.Format("Missing Category definition in '%s'",
                        static_cast<const char*>(model.filePath));
        }
        painter.SelectFont(FONT_MAIN);
        painter.TextAt(10, 10, text);
        return 1;
    }

    const CHLX_Font* main = ModelFont(model, FONT_MAIN);
    // The Stop strip's height comes from the main font's line step, or from a default font when
    // the model has none.
    LayoutItems(model, caps.width, caps.height,
                StopStripHeight(main ? main->lineStep : CHLX_Font().lineStep, painter.scale));
    // The corner ellipse is 1/80 of the screen's size, scaled, and at least 1.
    painter.cornerX = std::max(1, painter.Scaled(screen.width / 80));
    painter.cornerY = std::max(1, painter.Scaled(screen.height / 80));

    for (const CTaskItem* category : categories) {
        dc.SelectBrush(CBrushDesc{category->colour, BS_SOLID});
        dc.SelectPen(CPenDesc{PS_SOLID, 1, category->colour});
        // The band spans the full device width behind the category's box and its branches.
        RECT band{0, category->rect.top, caps.width, category->rect.bottom};
        dc.FillRect(painter.Offset(band), CBrushDesc{category->colour, BS_SOLID});
        painter.DrawBox(category);
    }
    // The labels are drawn after every box has been painted.
    for (const CTaskItem* category : categories) painter.DrawTexts(category);
    return 0;
}
