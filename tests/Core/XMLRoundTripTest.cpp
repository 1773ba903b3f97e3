// A tree written and read back keeps its tags, attributes and contents. Contents are compared
// for leaves below the first level: the reader keeps no text of the outermost element and its
// children, and a parent's text is the layout before its children.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "tests/support/TestSupport.h"

namespace {

void Dump(const PlainNode* node, int depth, std::string& out) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node->GetTag();
    for (int i = 0; i < node->GetNumAttr(); ++i) {
        const PlainNodeAttr* a = node->GetAttr(i);
        out += std::string(" ") + a->GetName() + "=[" + a->GetValue() + "]";
    }
    if (depth >= 2 && node->GetNumChildren() == 0)
        out += std::string(" {") + node->GetContent() + "}";
    out += "\n";
    for (int i = 0; i < node->GetNumChildren(); ++i) Dump(node->GetChild(i), depth + 1, out);
}

// The root's own tag is not part of a file.
std::string Dump(const RootPlainNode& root) {
    std::string out;
    for (int i = 0; i < root.GetNumAttr(); ++i) {
        out += std::string(root.GetAttr(i)->GetName()) + "=[" + root.GetAttr(i)->GetValue() + "] ";
    }
    out += "\n";
    for (int i = 0; i < root.GetNumChildren(); ++i) Dump(root.GetChild(i), 1, out);
    return out;
}

int Load(RootPlainNode& root, const std::string& file) {
    auto xml = std::make_unique<CXML>();
    xml->SetFlg(XML_FLG_NO_ERROR_BOX);
    return xml->LoadFile(file.c_str(), XMLTreeHook, &root);
}

class XMLRoundTripTest : public HomeTest {
  protected:
    CFixedClock clock{LocalTime(2024, 11, 30, 23, 59, 58)};
};

TEST_F(XMLRoundTripTest, TreeReadsBackUnchanged) {
    const char* awkward = "<a & \"b\" 'c'\td\xE9\xFF\x01 C:\\Reports\\";
    RootPlainNode root;
    root.SetRootPlain(&root);
    root.AddAttr("Version", "2");
    root.AddAttr("Odd", awkward);
    PlainNode* sec = root.AddNode();
    sec->SetTag("CategorySection");
    for (int c = 0; c < 3; ++c) {
        PlainNode* cat = sec->AddNode();
        cat->SetTag("Category");
        cat->AddAttr("Name", ("Cat" + std::to_string(c)).c_str());
        cat->AddAttr("Quote", "it's \"here\"\\");
        for (int b = 0; b < 2; ++b) {
            PlainNode* branch = cat->AddNode();
            branch->SetTag("Branch");
            branch->AddAttr("Path", "Work/Project\\x/");
            if (c == 1) {
                branch->AddNode()->SetTag("Leaf");
            } else {
                branch->SetContent(b ? awkward : "");
            }
        }
    }
    root.AddNode()->SetTag("Empty");
    PlainNode* deep = root.AddNode();
    for (int i = 0; i < 15; ++i) {
        deep->SetTag(("L" + std::to_string(i)).c_str());
        if (i > 0) deep->SetContent("deep & low");  // a first-level text is not read back
        deep = deep->AddNode();
    }
    deep->SetTag("Bottom");
    deep->SetContent("\xE9t\xE9 <end>");

    CTxt err;
    ASSERT_EQ(PlainNode::SaveXML("first.xml", err, &root, 0, nullptr), root.GetNumNode() + 1);
    RootPlainNode back;
    ASSERT_EQ(Load(back, home.File("first.xml")), 0);
    EXPECT_EQ(Dump(back), Dump(root));
    EXPECT_EQ(back.GetNumNode(), root.GetNumNode());

    // Written again, the tree read back gives the same bytes.
    ASSERT_GT(PlainNode::SaveXML("second.xml", err, &back, 0, nullptr), 0);
    EXPECT_EQ(ReadFileText(home.File("second.xml")), ReadFileText(home.File("first.xml")));
}

TEST_F(XMLRoundTripTest, DocumentFileSurvivesSaveAndLoad) {
    RootPlainNode root;
    ASSERT_EQ(Load(root, CHRONOTALLY_TEST_DATA "/xml-tree/tasks.xml"), 0);
    CTxt err;
    ASSERT_EQ(PlainNode::SaveXML("tasks.xml", err, &root, 0, nullptr), 8);
    RootPlainNode back;
    ASSERT_EQ(Load(back, home.File("tasks.xml")), 0);
    EXPECT_EQ(Dump(back), Dump(root));
    EXPECT_NE(Dump(back).find("Note {a < b & \"c\"}"), std::string::npos);
}

}  // namespace
