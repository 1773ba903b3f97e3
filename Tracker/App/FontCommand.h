#pragma once
// "Change &Font": the font chooser starts from the "Main" font; a different choice rewrites
// the "FONT" rows of the settings, the registry rebuilds its objects and the model takes its
// fonts again. No toolkit here: the chooser is the UI host's.

#include "Core/Runtime/FontDesc.h"

class CTrackerModel;

// 1 when the fonts were changed, 0 when the chooser was cancelled or gave the same font.
int ChangeFontCommand(CTrackerModel& model);

// The "FONT" rows 1-6 for a chosen face, size, weight and italic state.
void WriteFontRows(const CFontDesc& font);

// The model's five font slots from the registry ("Main", "Time", "Small", "ToolTip", "Active").
void TakeModelFonts(CTrackerModel& model);
