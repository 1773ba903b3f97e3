#pragma once
// Page files and fonts settings name Windows faces ("Courier New", "Arial", "Times New Roman").
// Where those are not installed, their metric-compatible Liberation faces take their place:
// a fallback of another height would push the last lines of a full page off the paper.

// Makes the Liberation faces the substitutes of the Windows faces they match (when they are
// installed), so a font keeps the name it was asked by. Once per process; later calls are free.
void UseMetricCompatibleFaces();
