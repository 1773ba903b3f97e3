#include "Viewer/App/Paper.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const struct {
    const char* name;
    QPageSize::PageSizeId id;
} kPapers[] = {
    {"Letter", QPageSize::Letter},   {"Legal", QPageSize::Legal},
    {"A3", QPageSize::A3},           {"A4", QPageSize::A4},
    {"A5", QPageSize::A5},           {"Executive", QPageSize::Executive},
    {"Tabloid", QPageSize::Tabloid},
};

// The locale name the paper category comes from, as the C library picks it.
std::string PaperLocaleName() {
    for (const char* var : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return std::string();
}

bool IsPlainLocale(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

int PaperByName(const std::string& name, QPageSize& out) {
    for (const auto& p : kPapers) {
        if (strcasecmp(name.c_str(), p.name) == 0) {
            out = QPageSize(p.id);
            return 0;
        }
    }
    return -1;
}

QPageSize LocalePaper() {
    const QPageSize letter(QPageSize::Letter);
    std::string name = PaperLocaleName();
    // The C locale's A4 is no one's choice: without a locale the program keeps Letter.
    if (IsPlainLocale(name)) return letter;
    locale_t loc = newlocale(LC_PAPER_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return letter;
    // glibc answers these two with the number itself in place of a string (millimetres).
    auto mm = [loc](nl_item item) {
        return static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(item, loc)));
    };
    int height = mm(_NL_PAPER_HEIGHT);
    int width = mm(_NL_PAPER_WIDTH);
    freelocale(loc);
    if (width <= 0 || height <= 0) return letter;
    return QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}
