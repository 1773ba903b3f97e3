#pragma once
// A program header seen from the headless model, which the layering check must refuse.
#include "Core/Text/Txt.h"
#include "Tracker/App/MainFrame.h"
