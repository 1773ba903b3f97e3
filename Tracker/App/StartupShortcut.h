#pragma once
// The start-on-login entry "Time Tracker" for this program: created when the switch
// KRNMgr/Startup is on, removed when it is off.

class CTxt;

// Creates (on != 0) or removes the entry. 0 or more on success; negative with the reason in
// error.
int ApplyStartupShortcut(int on, CTxt& error);
