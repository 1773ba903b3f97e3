#pragma once
// The command-line options the window toolkit reads itself (-platform, -style ...), so a
// program can read its own line before the toolkit starts without calling them unknown.

#include <string>

// 0: arg is not a toolkit option; 1: a flag (or one with its value after '='); 2: an option
// followed by its value in the next argument.
int ToolkitOption(const std::string& arg);
