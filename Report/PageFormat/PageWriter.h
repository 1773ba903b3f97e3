#pragma once
// CPageWriter: the lines of a page file as the report engine produces them, and the file
// itself. The file is single-byte text with CR LF after every line; it is written to a
// temporary file beside the target and renamed over it, so a viewer never sees half a report.
//
// Layout of a report's file:
//   <FontDefault size=%d face="%s">      first line
//   <Orient Name="%s">                   only when the report has an orientation
//   body lines, each ended by <br>
//   @NEWPAGE@<br>                        between pages
//   </font>                              last line
//
// The builders below append the mark-up of one template command to a line being built.
// Nothing escapes '<', '>' or '@' in text: a field value holding them is read as mark-up.

#include <string>
#include <vector>

#include "Core/Runtime/ReplacedFile.h"

class CTxt;

inline constexpr const char* kPageBreakTag = "<br>";
inline constexpr const char* kPageNewPageLine = "@NEWPAGE@<br>";
inline constexpr const char* kPageEndLine = "</font>";

// "<FontDefault size=%d face=\"%s\">".
void AppendPageFontDefault(std::string& out, int size, const char* face);
// "<Orient Name=\"%s\">".
void AppendPageOrient(std::string& out, const char* name);

// A layout command of a template: the text between "@/" and the closing '@', its parts
// separated by commas, the first naming the command:
//   +Bold -Bold +UL -UL +Italic -Italic      <B> </B> <U> </U> <I> </I>
//   Font or +Font,size,face,bold,ul,italic   "<Font" + " size=%s" " face=\"%s\"" " Bold=%s"
//                                            " UL=%s" " Italic=%s" for each non-empty part + ">"
//   -Font                                    </Font>
//   Rect,x1,y1,x2,y2 / Line,x1,y1,x2,y2      '<' command '>' with exactly five parts
//   Pic,x1,y1,x2,y2,file                     '<' command '>' with exactly six parts
//   Pos,x,y / Move,x,y                       "<!-- Position" (or Move) + " X=%s " + " Y=%s "
//                                            for each non-empty coordinate + " -->"
//   NewPage                                  "@NEWPAGE@<br>", also in plain mode
// Command names compare without case. In plain mode only NewPage writes anything.
// Returns 1 when mark-up was appended, 0 when the command writes nothing.
int AppendPageLayoutCommand(std::string& out, const char* command, int plainMode);

// The field command Func: "<Func%s>" with number, its blanks written as '_'.
void AppendPageFuncTag(std::string& out, const char* number);

// A field value: unless in plain mode, every CR becomes "<br>" followed by the CR, so the
// reader breaks the line there.
void AppendPageFieldValue(std::string& out, const char* value, int plainMode);

class CPageWriter {
  public:
    // Starts a report's file: clears the lines, adds the FontDefault line and, when
    // orientation is not empty, the Orient line.
    void Begin(int fontSize, const char* face, const char* orientation);
    void AddLine(const std::string& line) { m_lines.push_back(line); }
    void AddNewPage() { m_lines.emplace_back(kPageNewPageLine); }
    // Adds the closing "</font>" line.
    void End() { m_lines.emplace_back(kPageEndLine); }

    std::vector<std::string>& Lines() { return m_lines; }
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Writes the lines to path (see WritePageFile).
    [[nodiscard]] int Save(const char* path, CTxt& err) const {
        return WritePageFile(path, m_lines, err);
    }

    // Writes every line followed by CR LF to path through a temporary file beside it, then
    // renames it over path. 0; -1 the temporary file cannot be created ("Cannot write '%s'
    // (%s)" in err); -2 a write failed; -3 it could not replace path. Nothing is left behind
    // on failure.
    [[nodiscard]] static int WritePageFile(const char* path, const std::vector<std::string>& lines,
                                           CTxt& err);
    // Writes the lines to an open descriptor (a caller's stream), which stays open.
    // 0, or -2 when a write failed ("Cannot write to stream %d (%s)" in err).
    [[nodiscard]] static int WritePageLines(int fd, const std::vector<std::string>& lines,
                                            CTxt& err);

  private:
    std::vector<std::string> m_lines;
};

// A page file written piece by piece as a report produces it: the bytes go to a temporary
// file beside the target, which replaces the target only at Commit. A stream dropped before
// Commit (or Abort) removes the temporary file, so the target is never half written.
class CPageFileStream {
  public:
    CPageFileStream() = default;
    CPageFileStream(const CPageFileStream&) = delete;
    CPageFileStream& operator=(const CPageFileStream&) = delete;
    ~CPageFileStream() = default;

    // 0; -1 the temporary file cannot be created ("Cannot write '%s' (%s)" in err).
    [[nodiscard]] int Open(const char* path, CTxt& err);
    bool IsOpen() const { return m_file.IsOpen(); }
    // Appends bytes. 0; -1 when a write failed (this one or an earlier one): the stream is
    // then aborted and Commit reports the error.
    [[nodiscard]] int Write(const char* data, size_t len);
    // Makes the written bytes the target. 0; -2 a write or the sync failed, -3 the target
    // could not be replaced ("Cannot write '%s' (%s)" in err); the temporary file is gone.
    [[nodiscard]] int Commit(CTxt& err);
    // Drops the temporary file; the target stays as it was.
    void Abort() { m_file.Discard(); }

  private:
    CReplacedFile m_file;
    int m_errno = 0;  // of the first failed write
    std::string m_path;
};
