#include "Platform/Qt/MetricFaces.h"

#include <QFontDatabase>
#include <QHash>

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

}  // namespace

QString MetricCompatibleFace(const QString& face) {
    // Looked up once per face: every font change of every page lands here.
    static QHash<QString, QString> resolved;
    auto it = resolved.constFind(face);
    if (it != resolved.constEnd()) return *it;
    QString result = face;
    for (const Twin& t : kTwins) {
        if (face.compare(QLatin1String(t.face), Qt::CaseInsensitive) != 0) continue;
        const QString twin = QLatin1String(t.twin);
        if (!QFontDatabase::hasFamily(face) && QFontDatabase::hasFamily(twin)) result = twin;
        break;
    }
    resolved.insert(face, result);
    return result;
}
