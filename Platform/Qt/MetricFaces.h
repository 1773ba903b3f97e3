#pragma once
// Page files and fonts settings name Windows faces ("Courier New", "Arial", "Times New Roman").
// Where those are not installed, their metric-compatible Liberation faces take their place:
// a fallback of another height would push the last lines of a full page off the paper.

#include <QString>

// The face to ask the font system for: face itself when installed, else its metric-compatible
// twin when that is installed, else face (the font system's own fallback).
QString MetricCompatibleFace(const QString& face);
