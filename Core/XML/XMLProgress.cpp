// A progress function for CXML that reports to the program's progress display.

#include <cstdio>

#include "Core/Runtime/Progress.h"
#include "Core/XML/XML.h"

// The reader calls with -1 before the first character and with 200 after the last.
int XMLShowProgress(float percent, const char* fileName) {
    char text[XML_FILE_NAME_SIZE + 16];
    snprintf(text, sizeof(text), "Reading %s", fileName ? fileName : "");
    if (percent > 100.0f) {
        CloseProgress();
        return 1;
    }
    return ShowProgressPct(text, percent < 0.0f ? 0.0f : percent);
}
