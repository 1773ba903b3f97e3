#pragma once
// Facts about the machine and the user, and the shared random numbers.
// (The US Eastern time offset lives with the date-time code: Core/DateTime/EasternOffset.h.)

// The login name: $USER, else the name of the process's user in the password database.
// Copied into out (cut to size - 1 characters); returns the copied length;
// -1 when no name is known; -2 for a null out or a size below 1.
int GetLoginName(char* out, int size);

// The host name (gethostname), copied like GetLoginName. Length; -1 when it cannot be had;
// -2 for a null out or a size below 1.
int GetMachineName(char* out, int size);

// A fixed version number of the system family. Numbers of 9000 and above would select the
// paths kept for old 9x-family systems; Linux always takes the current-system paths, so this
// is 1000 (version 10.0 in the major * 100 + minor form) on every Linux machine.
int GetOSVersionNum();

// seed = 0: seeds the C random generator from a high-resolution counter (modulo 1,000,000)
// and returns 0. Otherwise the next random number in [0, 1).
double RandomUnit(int seed);
