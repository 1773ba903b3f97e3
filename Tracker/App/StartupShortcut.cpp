/*
 * Creates or removes the "Time Tracker" start-up entry that points at this program's executable.
 */
#include "Tracker/App/StartupShortcut.h"

#include "Core/Runtime/Autostart.h"
#include "Core/Text/Txt.h"

int ApplyStartupShortcut(int on, CTxt& error) {
    CTxt exe;
    CTxt::GetExeName(exe, 7);
    return CreateStartMenuShortcut(error, exe, "Time Tracker", nullptr, on ? 0 : 1);
}
