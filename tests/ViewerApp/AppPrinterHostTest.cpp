// The viewer's printers as Qt lists them from CUPS: a private scheduler with two queues
// stands in for the site's printers (skipped where no CUPS scheduler is installed).

#include "Viewer/App/AppPrinterHost.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Platform/Qt/QtDrawContext.h"
#include "Viewer/PageFile.h"
#include "Viewer/PrinterHost.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

int Shell(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Everything the program logged today.
std::string LogText(const CTempHome& home) {
    std::string text;
    std::error_code ec;
    for (const auto& day : std::filesystem::directory_iterator(home.File("logs"), ec))
        text += ReadFileText(day.path().string() + "/folioviewer.log");
    return text;
}

// A CUPS scheduler of its own on a socket in the test's folder; libcups and Qt find it
// through CUPS_SERVER.
class CPrivateCups {
  public:
    explicit CPrivateCups(const std::string& dir) : m_dir(dir) {
        for (const char* d : {"etc", "spool", "tmp", "cache", "state", "log"})
            std::filesystem::create_directories(dir + "/" + d);
        m_socket = dir + "/cups.sock";
        WriteFileText(dir + "/etc/cupsd.conf", "Listen " + m_socket +
                                                   "\nLogLevel warn\nBrowsing No\n"
                                                   "<Location />\n  Order allow,deny\n"
                                                   "  Allow all\n</Location>\n");
        WriteFileText(dir + "/etc/cups-files.conf",
                      "ServerRoot " + dir + "/etc\nRequestRoot " + dir + "/spool\nTempDir " + dir +
                          "/tmp\nCacheDir " + dir + "/cache\nStateDir " + dir +
                          "/state\nErrorLog " + dir + "/log/error_log\nAccessLog " + dir +
                          "/log/access_log\nPageLog " + dir + "/log/page_log\nFileDevice Yes\n");
        setenv("CUPS_SERVER", m_socket.c_str(), 1);
        std::string conf = dir + "/etc/cupsd.conf", files = dir + "/etc/cups-files.conf";
        m_pid = fork();
        if (m_pid == 0) {
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 50 && !m_running; ++i) {
            m_running = Shell("lpstat -r") == 0;
            if (!m_running) usleep(100000);
        }
    }
    ~CPrivateCups() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
    }
    bool Running() const { return m_running; }
    // A raw queue that prints into nothing. A scheduler that has only just started may still
    // refuse the request: asked again for up to two seconds. Empty, or lpadmin's last words.
    std::string AddPrinter(const std::string& queue, const std::string& description) {
        std::string out = m_dir + "/lpadmin.out";
        std::string command = "lpadmin -p '" + queue + "' -E -v file:///dev/null -D '" +
                              description + "' >'" + out + "' 2>&1";
        for (int i = 0; i < 20; ++i) {
            int status = std::system(command.c_str());
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
            usleep(100000);
        }
        return "lpadmin failed: " + ReadFileText(out);
    }

  private:
    std::string m_dir, m_socket;
    pid_t m_pid = -1;
    bool m_running = false;
};

bool CupsInstalled() {
    return access("/usr/sbin/cupsd", X_OK) == 0 && Shell("command -v lpadmin") == 0;
}

}  // namespace

// Without any printer nothing is chosen: the lookup is traced and the printer stays as it
// was; the orientation still turns the paper the screen shows.
TEST(AppPrinterHost, NoPrintersLeavesThePrinterAlone) {
    CTempHome home;
    SetProgramName("FolioViewer");
    setenv("CUPS_SERVER", home.File("no-such.sock").c_str(), 1);
    CAppPrinterHost host;
    std::vector<CPrinterInfo> printers;
    EXPECT_EQ(host.ListPrinters(printers), 0);
    EXPECT_TRUE(printers.empty());
    QString before = host.Printer().printerName();
    EXPECT_EQ(SetPrinter(host, "Receipts"), 0);
    EXPECT_EQ(host.UsePrinter({"Receipts", "", "Receipts"}), -1);
    EXPECT_EQ(host.Printer().printerName(), before);
    EXPECT_NE(LogText(home).find("Cannot get the printer port for Receipts"), std::string::npos);

    host.Printer().setPageSize(QPageSize(QPageSize::Letter));
    EXPECT_EQ(host.PaperInches(), QSizeF(8.5, 11));
    SetPrinterOrientation(host, 2);
    EXPECT_EQ(host.PaperInches(), QSizeF(11, 8.5));
    SetPrinterOrientation(host, 3);  // ignored
    EXPECT_EQ(host.PaperInches(), QSizeF(11, 8.5));
    SetPrinterOrientation(host, 1);
    EXPECT_EQ(host.PaperInches(), QSizeF(8.5, 11));
}

// Queues are found by a prefix of their name or by their description (the share name);
// a name that matches nothing keeps the printer; the document's longest line picks the
// receipt or the regular printer.
TEST(AppPrinterHost, FindsCupsQueuesByPrefixOrShareName) {
    if (!CupsInstalled()) GTEST_SKIP() << "no CUPS scheduler installed";
    CTempHome home;
    SetProgramName("FolioViewer");
    CPrivateCups cups(home.File("cups"));
    if (!cups.Running()) GTEST_SKIP() << "the CUPS scheduler did not start";
    ASSERT_EQ(cups.AddPrinter("Receipts_Q", "Front Receipts"), "");
    ASSERT_EQ(cups.AddPrinter("Office_Laser", "Office Laser"), "");
    ASSERT_EQ(Shell("lpadmin -d Office_Laser"), 0);

    CAppPrinterHost host;
    std::vector<CPrinterInfo> printers;
    ASSERT_EQ(host.ListPrinters(printers), 0);
    ASSERT_EQ(printers.size(), 2u);
    for (const CPrinterInfo& p : printers) {
        EXPECT_EQ(p.portName, p.printerName);
        EXPECT_EQ(p.shareName, p.printerName == "Receipts_Q" ? "Front Receipts" : "Office Laser");
    }
    EXPECT_EQ(host.DefaultPrinterName(), "Office_Laser");

    EXPECT_EQ(SetPrinter(host, "receipts"), 1);  // prefix, any case
    EXPECT_EQ(host.Printer().printerName(), "Receipts_Q");
    EXPECT_EQ(SetPrinter(host, "office laser"), 1);  // share name
    EXPECT_EQ(host.Printer().printerName(), "Office_Laser");
    EXPECT_EQ(SetPrinter(host, "Front"), 0);  // a share name must match whole
    EXPECT_EQ(SetPrinter(host, "Nothing"), 0);
    EXPECT_EQ(host.Printer().printerName(), "Office_Laser");
    EXPECT_EQ(SetPrinter(host, "Receipts_Q"), 1);
    EXPECT_EQ(SetPrinter(host, nullptr), 1);  // the system default
    EXPECT_EQ(host.Printer().printerName(), "Office_Laser");

    IniWriteTxt("SYS", "PrinterReceipts", "Front Receipts");
    IniWriteTxt("SYS", "PrinterRegular", "Office");
    struct Case {
        int length;
        const char* printer;
    } cases[] = {{40, "Receipts_Q"}, {41, "Office_Laser"}};
    for (const Case& c : cases) {
        std::string file = home.File("doc" + std::to_string(c.length) + ".fpg");
        WriteFileText(file, std::string(static_cast<size_t>(c.length), 'x') + "<br>\r\n");
        CPageFile doc;
        doc.SetPrinterHost(&host);
        doc.Open(file.c_str());
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        CQtDrawContext dc(painter, CQtDrawContext::WidgetCaps(QWidget()));
        doc.Paint(dc);
        EXPECT_EQ(host.Printer().printerName(), c.printer) << c.length;
        std::string used;
        IniFindValue("SYS", "PrinterUsed", used, nullptr);
        EXPECT_EQ(used, c.length == 40 ? "Front Receipts" : "Office") << c.length;

        // The other queue picked by hand in the print dialog lasts for that job only.
        host.Printer().setPrinterName(c.length == 40 ? "Office_Laser" : "Receipts_Q");
        doc.Paint(dc);
        EXPECT_EQ(host.Printer().printerName(), c.printer) << c.length;
    }
}
