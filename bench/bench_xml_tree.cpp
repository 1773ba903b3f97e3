/*
 * Times the plain-node tree that holds task documents: building it in memory, saving it to a file,
 * loading it back through XMLTreeHook and deleting its categories. BuildTree makes the same tree
 * of n branches for each benchmark. The file benchmarks first call Home, which creates a temporary
 * folder, makes it the current folder and turns the log off, so the relative file names land
 * there. The folder is removed at program exit by the static's destructor.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"

namespace {

// A task document of n items: categories of 50 branches with two attributes and a content.
void BuildTree(RootPlainNode& root, int n) {
    // Releasing all nodes first lets the same root be rebuilt on every iteration, starting each
    // time from an empty tree.
    root.ReleaseAllNodes();
    root.SetRootPlain(&root);
    PlainNode* section = root.AddNode();
    section->SetTag("CategorySection");
    PlainNode* cat = nullptr;
    for (int i = 0; i < n; ++i) {
        // A new category every 50 branches: n = 10000 gives 200 categories, and cat is set on the
        // first pass since i starts at 0.
        if (i % 50 == 0) {
            cat = section->AddNode();
            cat->SetTag("Category");
            cat->AddAttr("Name", ("Category " + std::to_string(i / 50)).c_str());
        }
        PlainNode* b = cat->AddNode();
        b->SetTag("Branch");
        // The name holds '<', '>' and '&', so the save and load paths meet characters that XML
        // escapes.
        b->AddAttr("Name", ("Branch <" + std::to_string(i) + "> & co").c_str());
        b->AddAttr("Rate", "12.50");
        b->SetContent("a short note about the branch");
    }
}

// A folder of its own for the files, the log off.
class BenchHome {
  public:
    BenchHome() {
        char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
        if (char* dir = mkdtemp(tmpl)) m_path = dir;
        setenv("CHRONOTALLY_HOME", m_path.c_str(), 1);
        if (chdir(m_path.c_str()) != 0) abort();
        SetProgramName("BenchXMLTree");
        IniWriteYesNo("RELEASE", "WriteLog", 0);
    }
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

  private:
    std::string m_path;
};

BenchHome& Home() {
    static BenchHome home;
    return home;
}

// Building the tree in memory: node creation and attributes.
void BM_BuildTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RootPlainNode root;
    for (auto _ : state) {
        BuildTree(root, n);
        benchmark::DoNotOptimize(root.GetNumNode());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Saving, including the temporary file, its sync and the rename.
void BM_SaveXML(benchmark::State& state) {
    Home();
    const int n = static_cast<int>(state.range(0));
    RootPlainNode root;
    BuildTree(root, n);
    CTxt err;
    for (auto _ : state) {
        int written = PlainNode::SaveXML("bench.xml", err, &root, 0, nullptr);
        // A result below n, including a negative one, skips the run with err as the message.
        if (written < n) state.SkipWithError(err);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SaveXML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reading a saved document back into a tree with the standard hook.
void BM_LoadTree(benchmark::State& state) {
    Home();
    const int n = static_cast<int>(state.range(0));
    {
        RootPlainNode root;
        BuildTree(root, n);
        CTxt err;
        if (PlainNode::SaveXML("load.xml", err, &root, 0, nullptr) < 0) {
            state.SkipWithError(static_cast<const char*>(err));
            return;
        }
    }
    auto xml = std::make_unique<CXML>();
    xml->SetFlg(XML_FLG_NO_ERROR_BOX);
    RootPlainNode root;
    for (auto _ : state) {
        // Released before each load so every iteration reads into an empty tree.
        root.ReleaseAllNodes();
        if (xml->LoadFile("load.xml", XMLTreeHook, &root) != 0) state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Deleting every category of a built tree (post-order walks, slots emptied).
void BM_DeleteNodes(benchmark::State& state) {
    Home();
    const int n = static_cast<int>(state.range(0));
    RootPlainNode root;
    for (auto _ : state) {
        state.PauseTiming();
        BuildTree(root, n);
        PlainNode* section = root.GetNode(1);
        // Only the deletes are timed; the rebuild and the lookup of the section run paused on each
        // iteration.
        state.ResumeTiming();
        while (section->GetNumChildren() > 0) root.DeleteNode(section->GetChild(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeleteNodes)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
