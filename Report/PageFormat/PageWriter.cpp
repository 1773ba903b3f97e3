/*
 * Builds the mark-up of a page file and writes the finished lines out. The Append* builders add
 * one template command's mark-up to a line being built. CPageWriter collects whole lines from
 * Begin to End, and WriteJoined joins them with CR LF into pieces of about 1 MiB. Those pieces go
 * either through a CReplacedFile, whose temporary file replaces the target at Commit, or to a
 * caller's descriptor. CPageFileStream takes raw bytes as the report makes them, keeps the errno
 * of the first failed write, refuses every later write, and reports that error at Commit.
 */
#include "Report/PageFormat/PageWriter.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Text/Txt.h"

namespace {

// Splits a layout command at its commas (empty parts kept).
std::vector<std::string> Parts(const char* command) {
    // "Pos,,2" gives {"Pos", "", "2"}, and an empty command gives one empty part, so parts[0]
    // always exists for AppendPageLayoutCommand.
    std::vector<std::string> parts;
    const char* p = command;
    for (;;) {
        const char* comma = std::strchr(p, ',');
        if (!comma) {
            parts.emplace_back(p);
            return parts;
        }
        parts.emplace_back(p, static_cast<size_t>(comma - p));
        p = comma + 1;
    }
}

bool Is(const std::string& s, const char* name) {
    return strcasecmp(s.c_str(), name) == 0;
}

void AppendPlace(std::string& out, const char* word, const std::vector<std::string>& parts) {
    out += "<!-- ";
    out += word;
    // parts[1] is x and parts[2] is y; "Pos,1.5" gives "<!-- Position X=1.5  -->", with the y left
    // out and two blanks before the closing mark.
    if (parts.size() > 1 && !parts[1].empty()) out += " X=" + parts[1] + " ";
    if (parts.size() > 2 && !parts[2].empty()) out += " Y=" + parts[2] + " ";
    out += " -->";
}

}  // namespace

void AppendPageFontDefault(std::string& out, int size, const char* face) {
    out += "<FontDefault size=" + std::to_string(size) + " face=\"" + (face ? face : "") + "\">";
}

void AppendPageOrient(std::string& out, const char* name) {
    out += "<Orient Name=\"";
    out += name ? name : "";
    out += "\">";
}

int AppendPageLayoutCommand(std::string& out, const char* command, int plainMode) {
    if (!command) return 0;
    std::vector<std::string> parts = Parts(command);
    const std::string& cmd = parts[0];
    // NewPage is tested before plainMode, so it is the only command that writes in plain mode.
    if (Is(cmd, "NewPage")) {
        out += kPageNewPageLine;
        return 1;
    }
    if (plainMode) return 0;

    static const struct {
        const char* command;
        const char* tag;
    } kSwitches[] = {{"+Bold", "<B>"},   {"-Bold", "</B>"},   {"+UL", "<U>"},      {"-UL", "</U>"},
                     {"+Italic", "<I>"}, {"-Italic", "</I>"}, {"-Font", "</Font>"}};
    for (const auto& s : kSwitches) {
        if (Is(cmd, s.command)) {
            out += s.tag;
            return 1;
        }
    }
    // "Font,12,,1" gives "<Font size=12 Bold=1>". Empty parts are skipped, parts past the sixth
    // are ignored, and only the face (i == 2) is quoted.
    if (Is(cmd, "Font") || Is(cmd, "+Font")) {
        static const char* const kAttributes[] = {" size=", " face=", " Bold=", " UL=", " Italic="};
        out += "<Font";
        for (size_t i = 1; i < parts.size() && i <= 5; ++i) {
            if (parts[i].empty()) continue;
            out += kAttributes[i - 1];
            if (i == 2)
                out += "\"" + parts[i] + "\"";
            else
                out += parts[i];
        }
        out += ">";
        return 1;
    }
    // The command is copied as written, commas included, so "Rect,1,1,2,2" becomes
    // "<Rect,1,1,2,2>"; with any other part count it falls through and writes nothing.
    if (((Is(cmd, "Rect") || Is(cmd, "Line")) && parts.size() == 5) ||
        (Is(cmd, "Pic") && parts.size() == 6)) {
        out += "<";
        out += command;
        out += ">";
        return 1;
    }
    if (Is(cmd, "Pos")) {
        AppendPlace(out, "Position", parts);
        return 1;
    }
    if (Is(cmd, "Move")) {
        AppendPlace(out, "Move", parts);
        return 1;
    }
    return 0;
}

void AppendPageFuncTag(std::string& out, const char* number) {
    out += "<Func";
    // Each blank becomes '_', and a null number gives "<Func>".
    for (const char* p = number ? number : ""; *p; ++p) out += *p == ' ' ? '_' : *p;
    out += ">";
}

void AppendPageFieldValue(std::string& out, const char* value, int plainMode) {
    if (!value) return;
    // Plain mode copies the value unchanged, CRs included, with no <br>.
    if (plainMode) {
        out += value;
        return;
    }
    // Runs up to each CR in one append; a CR gets the page-break tag before it.
    for (const char* p = value;;) {
        const char* cr = std::strchr(p, '\r');
        if (!cr) {
            out += p;
            return;
        }
        out.append(p, static_cast<size_t>(cr - p));
        out += kPageBreakTag;
        out += '\r';
        p = cr + 1;
    }
}

void CPageWriter::Begin(int fontSize, const char* face, const char* orientation) {
    m_lines.clear();
    std::string line;
    AppendPageFontDefault(line, fontSize, face);
    m_lines.push_back(line);
    // Only a non-null, non-empty orientation adds the Orient line; the line buffer is cleared and
    // reused for it.
    if (orientation && *orientation) {
        line.clear();
        AppendPageOrient(line, orientation);
        m_lines.push_back(line);
    }
}

namespace {

// Writes the lines, each with CR LF, gathered into pieces of about 1 MiB (few calls, and no
// second copy of a large file in memory) through put. 0, or -1 with errno set.
template <class Put>
int WriteJoined(const std::vector<std::string>& lines, Put put) {
    // The extra 4096 bytes of reserve let the line that carries a piece past kPiece usually fit
    // without the buffer growing.
    constexpr size_t kPiece = 1u << 20;
    std::string piece;
    piece.reserve(kPiece + 4096);
    for (const std::string& l : lines) {
        piece += l;
        piece += "\r\n";
        // A piece is sent once it reaches kPiece, so it can exceed that by one line; an empty line
        // list sends nothing at all.
        if (piece.size() >= kPiece) {
            if (put(piece) != 0) return -1;
            piece.clear();
        }
    }
    // The last, shorter piece goes out here; a failed put returns -1 with errno left as the put
    // set it.
    if (!piece.empty() && put(piece) != 0) return -1;
    return 0;
}

}  // namespace

int CPageWriter::WritePageFile(const char* path, const std::vector<std::string>& lines, CTxt& err) {
    // A null or empty path fails before anything is created, with -1, the same code as a failed
    // open.
    if (!path || !*path) {
        err = "Cannot write '' (no file name)";
        return -1;
    }
    CReplacedFile out;
    if (out.Open(path) != 0) {
        err.Format("Cannot write '%s' (%s)", path, std::strerror(errno));
        return -1;
    }
    if (WriteJoined(lines, [&out](const std::string& piece) { return out.Write(piece); }) != 0) {
        err.Format("Cannot write '%s' (%s)", path, std::strerror(errno));
        return -2;
    }
    // A Commit result of -1 counts as a failed write (-2); any other nonzero result counts as a
    // failed replacement (-3).
    const int rc = out.Commit();
    if (rc != 0) {
        err.Format("Cannot write '%s' (%s)", path, std::strerror(errno));
        return rc == -1 ? -2 : -3;
    }
    return 0;
}

int CPageWriter::WritePageLines(int fd, const std::vector<std::string>& lines, CTxt& err) {
    // Each piece goes through WriteAll with its full size; the descriptor is neither opened nor
    // closed here.
    const auto put = [fd](const std::string& piece) {
        return WriteAll(fd, piece.data(), static_cast<long long>(piece.size()));
    };
    if (WriteJoined(lines, put) != 0) {
        err.Format("Cannot write to stream %d (%s)", fd, std::strerror(errno));
        return -2;
    }
    return 0;
}

int CPageFileStream::Open(const char* path, CTxt& err) {
    // Any earlier temporary file is dropped and the stored error is cleared first, so one stream
    // can be opened again for a new target.
    Abort();
    m_errno = 0;
    if (!path || !*path) {
        err = "Cannot write '' (no file name)";
        return -1;
    }
    if (m_file.Open(path) != 0) {
        err.Format("Cannot write '%s' (%s)", path, std::strerror(errno));
        return -1;
    }
    m_path = path;
    return 0;
}

int CPageFileStream::Write(const char* data, size_t len) {
    // After one failed write every later call fails without touching the file, so the errno Commit
    // reports is the first one.
    if (m_errno) return -1;
    if (!m_file.IsOpen()) {
        m_errno = EBADF;
        return -1;
    }
    if (len == 0) return 0;
    if (m_file.Write(data, len) != 0) {
        // EIO stands in when errno is zero, so m_errno still marks the failure.
        m_errno = errno ? errno : EIO;
        Abort();
        return -1;
    }
    // The piece starts on its way to the disk now, without waiting, so that the sync at
    // Commit finds little left to do.
    m_file.StartWriteBack();
    return 0;
}

int CPageFileStream::Commit(CTxt& err) {
    // A stream that was never opened, or that had a write fail, is aborted and reports -2 with the
    // stored errno, or EBADF when no write failed.
    if (m_errno || !m_file.IsOpen()) {
        err.Format("Cannot write '%s' (%s)", m_path.c_str(),
                   std::strerror(m_errno ? m_errno : EBADF));
        Abort();
        return -2;
    }
    // As in WritePageFile, -1 from the file's Commit maps to -2 and any other failure maps to -3.
    const int rc = m_file.Commit();
    if (rc != 0) {
        err.Format("Cannot write '%s' (%s)", m_path.c_str(), std::strerror(errno));
        return rc == -1 ? -2 : -3;
    }
    return 0;
}
