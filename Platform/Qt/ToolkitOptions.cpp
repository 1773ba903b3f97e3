/*
 * Tells how many command-line arguments a Qt toolkit option takes up, so that the program can skip
 * them: 0 for an argument that is not a toolkit option, 1 for a flag or a name=value, and 2 for an
 * option whose value is the next argument.
 */
#include "Platform/Qt/ToolkitOptions.h"

namespace {

// With one or two dashes.
const char* const kToolkitWithValue[] = {"platform",        "platformpluginpath",
                                         "platformtheme",   "plugin",
                                         "qwindowgeometry", "geometry",
                                         "qwindowtitle",    "title",
                                         "qwindowicon",     "icon",
                                         "display",         "name",
                                         "style",           "stylesheet",
                                         "session",         "qmljsdebugger"};
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

}  // namespace

int ToolkitOption(const std::string& arg) {
    // Examples: "--style=fusion" gives 1, "-style" gives 2, "-" gives 0, and "--sync" gives 1.
    if (arg.size() < 2 || arg[0] != '-') return 0;
    std::string name = arg.substr(arg.compare(0, 2, "--") == 0 ? 2 : 1);
    const size_t eq = name.find('=');
    if (eq != std::string::npos) name.resize(eq);
    for (const char* o : kToolkitWithValue)
        if (name == o) return eq == std::string::npos ? 2 : 1;
    for (const char* o : kToolkitFlags)
        if (name == o) return 1;
    return 0;
}
