#include "Platform/Qt/MetricFaces.h"

#include <QFont>
#include <QFontDatabase>

namespace {

struct Twin {
    const char* face;
    const char* twin;
};

// Same advance widths, ascent and descent (fonts-liberation2).
const Twin kTwins[] = {
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
};

void Install() {
    for (const Twin& t : kTwins) {
        const QString twin = QLatin1String(t.twin);
        // Substitutes are used only for a face that is not installed itself.
        if (QFontDatabase::hasFamily(twin)) QFont::insertSubstitution(QLatin1String(t.face), twin);
    }
}

}  // namespace

void UseMetricCompatibleFaces() {
    static const bool done = (Install(), true);
    (void)done;
}
