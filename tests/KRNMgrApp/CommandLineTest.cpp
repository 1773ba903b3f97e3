// The KRNMgr command line: options, toolkit options left to Qt, documents that cannot be read,
// and the real program answering --help, a wrong option and a missing document without
// touching any history.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Tracker/App/CommandLine.h"
#include "tests/support/TestSupport.h"

namespace {

// Exit code, standard output and standard error of the real program in a fresh home folder.
struct ProgramRun {
    // Tests for the KRNMgr command line. ParseCommandLine is checked for actions, documents and
    // error texts, and CheckDocuments for failing the line when a document cannot be opened. The
    // real program is run through a shell in a fresh home folder by RunKRNMgr, which returns the
    // exit code, standard output and standard error. These runs check that help, version, a wrong
    // option and a missing document get the expected answers. None of them may create the history
    // or document files.
    int rc = -1;
    std::string out, err;
};

// Standard output is read through the pipe, and standard error is sent to a file and read after
// the program ends. The offscreen platform needs no display, and timeout limits a hung run to 60
// seconds.
ProgramRun RunKRNMgr(const CTempHome& home, const std::string& args) {
    const std::string err = home.File("stderr.txt");
    const std::string command = "cd '" + home.Path() + "' && CHRONOTALLY_HOME='" + home.Path() +
                                "' QT_QPA_PLATFORM=offscreen timeout 60 '" KRNMGR_EXE "' " + args +
                                " 2>'" + err + "'";
    ProgramRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int status = pclose(pipe);
    // An exit by signal leaves rc at -1 rather than reading a false exit status.
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFileText(err);
    return r;
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

TEST(CommandLine, ReadsOptionsDocumentsAndFaults) {
    const struct {
        std::vector<std::string> args;
        CCommandLine::Action action;
        size_t documents;
        const char* error;
    } cases[] = {
        {{}, CCommandLine::RUN, 0, ""},
        {{"work.krn"}, CCommandLine::RUN, 1, ""},
        {{"--help"}, CCommandLine::SHOW_HELP, 0, ""},
        {{"-h", "work.krn"}, CCommandLine::SHOW_HELP, 1, ""},
        {{"--version"}, CCommandLine::SHOW_VERSION, 0, ""},
        {{"--bogus", "--help"}, CCommandLine::FAIL, 0, "unknown option '--bogus'"},
        {{"--help=yes"}, CCommandLine::FAIL, 0, "option '--help' takes no value"},
        {{"a.krn", "b.krn"}, CCommandLine::FAIL, 2, "one document at a time, 2 given"},
        // Toolkit options are Qt's, with their values; "--" ends the options.
        {{"-platform", "offscreen", "--style=Fusion", "-reverse", "w.krn"},
         CCommandLine::RUN,
         1,
         ""},
        {{"--", "--help"}, CCommandLine::RUN, 1, ""},
    };
    for (const auto& c : cases) {
        const CCommandLine line = ParseCommandLine(c.args);
        // Cases are labelled by their first argument, or by (none) when there are no arguments.
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(line.action, c.action) << label;
        EXPECT_EQ(line.documents.size(), c.documents) << label;
        EXPECT_EQ(line.error, c.error) << label;
    }
    EXPECT_NE(CommandLineUsage("KRNMgr").find("  --version"), std::string::npos);
    // The --tray flag is set only when it is given; the document is still accepted with it.
    EXPECT_TRUE(ParseCommandLine({"--tray", "w.krn"}).tray);
    EXPECT_FALSE(ParseCommandLine({"w.krn"}).tray);
}

TEST(CommandLine, DocumentsThatCannotBeReadFailTheLine) {
    CTempHome home;
    WriteFileText(home.File("ok.krn"), "<x/>");
    const struct {
        std::string doc;
        const char* reason;
    } cases[] = {
        {home.File("ok.krn"), ""},
        {home.File("missing.krn"), ": No such file or directory"},
        {home.Path(), ": it is a folder"},
    };
    for (const auto& c : cases) {
        CCommandLine line = ParseCommandLine({c.doc});
        CheckDocuments(line);
        if (!*c.reason) {
            EXPECT_EQ(line.action, CCommandLine::RUN);
            continue;
        }
        EXPECT_EQ(line.action, CCommandLine::FAIL) << c.doc;
        EXPECT_EQ(line.error, "cannot open the document '" + c.doc + "'" + c.reason);
        // A document that cannot be opened makes the line exit with code 2, the same code as a
        // wrong option.
        EXPECT_EQ(line.ExitCode(), 2);
    }
}

// None of these starts the tracker: no history, no log of a run, no document.
TEST(CommandLine, TheProgramAnswersWithoutWritingAHistory) {
    const struct {
        const char* args;
        int rc;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", 0, "Usage: KRNMgr [option...] [document.krn]", ""},
        {"--version", 0, "KRNMgr 0.", ""},
        {"--bogus", 2, "", "KRNMgr: unknown option '--bogus'\n\nUsage: KRNMgr"},
        {"missing.krn", 2, "", "KRNMgr: cannot open the document 'missing.krn': No such file"},
    };
    for (const auto& c : cases) {
        // Each case gets its own home folder, so files written by one run cannot affect the checks
        // of another.
        CTempHome home;
        WriteFileText(home.File("KRNMgr.ini"), "[KRNMgr]\nInitSample=YES\nStartup=NO\n");
        const ProgramRun r = RunKRNMgr(home, c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.err;
        // Expected texts are prefixes: find must return 0, so only the start of the output is
        // compared.
        EXPECT_EQ(r.out.find(c.out), 0u) << c.args << "\n" << r.out;
        if (*c.err)
            EXPECT_EQ(r.err.find(c.err), 0u) << c.args << "\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.args;
        // A run that only answers the command line must not create the history, the sample
        // document or a history for the missing document.
        EXPECT_FALSE(Exists(home.File("Sample.csv"))) << c.args;
        EXPECT_FALSE(Exists(home.File("Sample.krn"))) << c.args;
        EXPECT_FALSE(Exists(home.File("missing.csv"))) << c.args;
    }
}
