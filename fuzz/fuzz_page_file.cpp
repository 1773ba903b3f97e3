// libFuzzer target for the page-file reader and find: any bytes as a page file are indexed,
// every page (up to a few) is drawn into a recording context, and a text taken from the input is
// searched both ways. Page offsets rise and stay inside the file; a hit is a page of the index.
// The index read in small blocks (lines cut at every place) must equal the single pass's.

#include <cstdint>
#include <string>

#include "Core/Graph/RecordingDrawContext.h"
#include "Core/Runtime/UiHost.h"
#include "Viewer/PageFile.h"
#include "fuzz/FuzzSupport.h"

using fuzz::Check;

namespace {

// Messages and beeps of the viewer go nowhere.
class QuietHost : public CUiHost {
  public:
    int MessageBox(const char*, const char*, unsigned) override { return 1; }
    void SetStatusText(const char*) override {}
    void Invalidate() override {}
};

// The index read in blocks of readSize bytes against the single pass over the same file.
void CheckBlockIndex(const char* path, long long readSize) {
    CPageFile serial;
    serial.SetIndexWorkers(0);
    serial.Open(path);
    const int pages = serial.ParsePage(nullptr, PARSE_INDEX);
    CPageFile blocks;
    blocks.SetIndexReadSize(readSize);
    blocks.Open(path);
    Check(blocks.ParsePage(nullptr, PARSE_INDEX) == pages);
    for (int p = 1; p <= pages; ++p) Check(blocks.GetPageOffset(p) == serial.GetPageOffset(p));
    Check(blocks.GetLongestLine() == serial.GetLongestLine());
    Check(blocks.GetOrientation() == serial.GetOrientation());
    Check(blocks.GetDefaultFont() == serial.GetDefaultFont());
    Check(blocks.GetCurrentFont() == serial.GetCurrentFont());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init("FuzzPageFile");
    SetUiHost(new QuietHost);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    const uint8_t flags = in.Byte();
    std::string needle;
    for (int i = 0, n = in.Byte() % 12; i < n; ++i) needle += static_cast<char>(in.Byte());
    const std::string body = in.Rest();
    const std::string path = fuzz::Home() + ((flags & 1) ? "/fuzz.fpg" : "/fuzz2.fpg");
    fuzz::WriteFile(path.c_str(), reinterpret_cast<const uint8_t*>(body.data()), body.size());

    CPageFile doc;
    doc.Open(path.c_str());
    CDeviceCaps caps;
    caps.width = 816;
    caps.height = 1056;
    CRecordingDrawContext dc(caps);
    doc.Paint(dc);
    const int pages = doc.GetPageCount();
    Check(pages >= 0);
    long long last = -1;
    for (int p = 1; p <= pages; ++p) {
        const long long off = doc.GetPageOffset(p);
        Check(off >= last && off <= static_cast<long long>(body.size()));
        last = off;
    }
    for (int p = 2; p <= pages && p <= 4; ++p) {
        doc.GoToPage(p, 0, 0);
        CRecordingDrawContext page(caps);
        doc.Paint(page);
    }
    CheckBlockIndex(path.c_str(), 1 + (flags >> 3) * 3);
    if (!needle.empty() && needle.find('\0') == std::string::npos) {
        CTxt err;
        for (int i = 0; i < 3; ++i) {
            const int hit = doc.Find(needle.c_str(), (flags >> 1) & 1, (flags >> 2) & 1, err);
            Check(hit >= -2 && hit <= (pages > 0 ? pages : 1));
        }
    }
    return 0;
}
