// Choosing a reader, and what the readers share.

#include "Tracker/ImportReaders.h"

#include <cstdio>

#include "Core/Text/Txt.h"

// Any other name leaves out untouched.
bool ParseImportFormat(const std::string& name, EImportFormat& out) {
    const char* n = name.c_str();
    if (CompareNoCase(n, "timewarrior", 1) == 0 || CompareNoCase(n, "timew", 1) == 0) {
        out = EImportFormat::Timewarrior;
    } else if (CompareNoCase(n, "hamster", 1) == 0) {
        out = EImportFormat::Hamster;
    } else if (CompareNoCase(n, "ical", 1) == 0 || CompareNoCase(n, "ics", 1) == 0) {
        out = EImportFormat::ICal;
    } else if (CompareNoCase(n, "csv", 1) == 0) {
        out = EImportFormat::Csv;
    } else if (CompareNoCase(n, "json", 1) == 0) {
        out = EImportFormat::Json;
    } else {
        return false;
    }
    return true;
}

int ReadImportSource(EImportFormat format, const std::string& path, const std::string& columns,
                     CImportSource& out, std::string& error) {
    // Json is read after the switch, so a value outside the listed ones also gets the JSON reader.
    switch (format) {
        case EImportFormat::Timewarrior:
            return ReadTimewarrior(path, out, error);
        case EImportFormat::Hamster:
            return ReadHamster(path, out, error);
        case EImportFormat::ICal:
            return ReadICal(path, out, error);
        case EImportFormat::Csv:
            return ReadCsvIntervals(path, columns, out, error);
        case EImportFormat::Json:
            break;
    }
    return ReadJsonIntervals(path, out, error);
}

// For "a//b/" the loop takes "a", skips the empty name between the slashes, and takes "b"; after
// the last slash, at goes past the size and the loop ends. Running while at <= size keeps a last
// name that has no slash after it.
std::vector<std::string> SplitItemPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// Reads in 64 KiB chunks. out is cleared first, so a file that cannot be opened leaves it empty,
// while a read error returns false with the bytes read so far still in out.
bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
