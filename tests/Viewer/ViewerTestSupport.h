#pragma once
// Helpers of the viewer's tests: a home folder with the viewer's settings, page files written
// by the real writer, the drawing calls of a recording context and the log lines of a test.

#include <string>
#include <vector>

#include "Core/Graph/RecordingDrawContext.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Report/PageFormat/PageWriter.h"
#include "tests/support/TestSupport.h"

inline std::vector<std::string>& CapturedLog() {
    static std::vector<std::string> lines;
    return lines;
}

class ViewerTest : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        SetProgramName("FolioViewer");
        CapturedLog().clear();
        SetLogEcho([](const char* category, const char* text, int) {
            CapturedLog().push_back(std::string(category) + ": " + text);
        });
    }
    void TearDown() override { SetLogEcho(nullptr); }

    static std::string Data(const char* name) {
        return std::string(CHRONOTALLY_TEST_DATA) + "/pages/" + name;
    }

    // Writes the lines (CR LF after each) into the home folder; returns the path.
    std::string WritePages(const char* name, const std::vector<std::string>& lines) {
        std::string path = home.File(name);
        CTxt err;
        EXPECT_EQ(CPageWriter::WritePageFile(path.c_str(), lines, err), 0) << err;
        return path;
    }

    static std::string Setting(const char* key) {
        std::string value;
        return IniFindValue("SYS", key, value, nullptr) ? value : "<missing>";
    }
    static void SetSetting(const char* key, const std::string& value) {
        IniWriteTxt("SYS", key, value.c_str());
    }

    static bool Logged(const std::string& line) {
        for (const std::string& l : CapturedLog())
            if (l == line) return true;
        return false;
    }
};

// The recorded calls that start with one of the prefixes.
inline std::vector<std::string> Calls(const CRecordingDrawContext& dc,
                                      std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    for (const std::string& c : dc.calls)
        for (const char* p : prefixes)
            if (c.rfind(p, 0) == 0) {
                out.push_back(c);
                break;
            }
    return out;
}

// A window of 800 x 1056 pixels at 96 pixels per inch: an 11-inch page.
inline CDeviceCaps LetterWindow() {
    CDeviceCaps caps;
    caps.width = 816;
    caps.height = 1056;
    return caps;
}
