/*
 * Checks the PlainNode tree built by loading XML through CXML with XMLTreeHook, its id-based
 * addressing and deletion, child moves and insertion, attribute and content readers, searches,
 * iteration, sorting, the loose HTM scan and the ShowNodes listing. Each TEST_F gets a fresh
 * RootPlainNode pointed at itself, and tests that build extra trees point them at themselves the
 * same way. Node ids run from 1 in creation order, a parent id of 0 names the root, and most
 * checks read nodes back by id.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "tests/support/TestSupport.h"

namespace {

// Parses the text from memory into root by way of XMLTreeHook, with error boxes off, and returns
// LoadFile's result: 0 on success, a negative code such as -103 for broken text. The tree stays in
// root after the CXML object is freed.
int LoadText(RootPlainNode& root, const char* text) {
    auto xml = std::make_unique<CXML>();
    xml->SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    return xml->LoadFile(text, XMLTreeHook, &root);
}

// "tag" of every child, in order.
std::string ChildTags(const PlainNode* node) {
    // A null child shows as "(null)" and a node with an empty tag adds an empty entry, so "a,c,"
    // means a third child with no tag.
    std::string out;
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        const PlainNode* c = node->GetChild(i);
        if (!out.empty()) out += ",";
        out += c ? c->GetTag() : "(null)";
    }
    return out;
}

// A root of its own with first-level children named by tags.
void AddChildren(PlainNode* parent, const std::vector<const char*>& tags) {
    // Each tag becomes a new node under parent, in order, so ids follow the order of the tags.
    for (const char* t : tags) parent->AddNode()->SetTag(t);
}

class PlainNodeTest : public HomeTest {
  protected:
    // AddNode needs this root pointer; without it AddNode returns null, as the check after
    // ReleaseAllNodes shows.
    PlainNodeTest() { root.SetRootPlain(&root); }
    RootPlainNode root;
};

// The outermost element becomes the root itself, so its attribute A sits on root; the rest get ids
// in document order: Sec 1, the two Items 2 and 3. GetNumDesc(0) counts all three below the root.
TEST_F(PlainNodeTest, ReadsDocumentIntoIdAddressedTree) {
    ASSERT_EQ(LoadText(root,
                       "<?xml version='1.0'?>\n<!-- saved -->\n"
                       "<Doc A='1'>outer<Sec>text at depth 2<Item N='x'>abc</Item>"
                       "<Item N='y'/></Sec></Doc>"),
              0);
    EXPECT_EQ(root.GetRootPlain(), &root);
    ASSERT_EQ(root.GetNumAttr(), 1);
    EXPECT_STREQ(root.GetAttr(0)->GetName(), "A");
    EXPECT_STREQ(root.GetAttr(0)->GetValue(), "1");
    EXPECT_STREQ(root.GetContent(), "");  // text of the outermost element is not kept
    ASSERT_EQ(root.GetNumNode(), 3);

    PlainNode* sec = root.GetNode(1);
    EXPECT_STREQ(sec->GetTag(), "Sec");
    EXPECT_EQ(sec->GetParentID(), 0u);
    EXPECT_EQ(sec->GetNest(), 1u);
    EXPECT_STREQ(sec->GetContent(), "");  // depth 2: not kept
    EXPECT_EQ(ChildTags(&root), "Sec");
    EXPECT_EQ(ChildTags(sec), "Item,Item");

    PlainNode* item = root.GetNode(2);
    EXPECT_STREQ(item->GetTag(), "Item");
    EXPECT_EQ(item->GetParentID(), 1u);
    EXPECT_EQ(item->GetParent(), sec);
    EXPECT_EQ(item->GetNest(), 2u);
    EXPECT_STREQ(item->FindAttr("n")->GetValue(), "x");
    EXPECT_STREQ(item->GetContent(), "abc");
    EXPECT_STREQ(root.GetNode(3)->GetContent(), "");
    EXPECT_EQ(root.GetNumDesc(0), 3);
}

// The Note text comes back with its entities turned into plain characters, and GetAttrText returns
// the length of the value, 4 for "Work".
TEST_F(PlainNodeTest, ReadsFileFixtureAndStopsOnBrokenText) {
    auto xml = std::make_unique<CXML>();
    xml->SetFlg(XML_FLG_NO_ERROR_BOX);
    ASSERT_EQ(xml->LoadFile(CHRONOTALLY_TEST_DATA "/xml-tree/tasks.xml", XMLTreeHook, &root), 0);
    PlainNode* cat = root.FindTag("Category", 0, 0);
    ASSERT_NE(cat, nullptr);
    CTxt name;
    EXPECT_EQ(cat->GetAttrText("Name", name), 4);
    EXPECT_STREQ(name, "Work");
    EXPECT_EQ(ChildTags(cat), "Branch,Branch");
    EXPECT_STREQ(cat->GetChild(1)->FindTag("Note")->GetContent(), "a < b & \"c\"");

    // A broken document stops the load; what was built so far stays.
    RootPlainNode other;
    // The end tag </A> meets the open <B>, so parsing stops with -103; Doc had become the root and
    // A and B nodes 1 and 2, which stay.
    EXPECT_EQ(LoadText(other, "<Doc><A><B x='1'></A></Doc>"), -103);
    EXPECT_EQ(other.GetNumNode(), 2);
}

// Ids: a 1, b 2, c 3, b1 4, b2 5, b1x 6, so deleting b takes ids 2, 4, 5 and 6.
TEST_F(PlainNodeTest, IdsAreNeverReusedAndDeletedSlotsStayEmpty) {
    AddChildren(&root, {"a", "b", "c"});
    PlainNode* b = root.GetNode(2);
    AddChildren(b, {"b1", "b2"});
    root.GetNode(4)->AddNode()->SetTag("b1x");

    int deleted = 0;
    // The callback must be a lambda without captures to convert to a plain function pointer, so it
    // reaches the counter through a static.
    static int* counter;
    counter = &deleted;
    root.SetIFDelNode([](PlainNode*) { ++*counter; });
    root.GetNode(4)->SetDataItem(7);
    root.GetNode(6)->SetDataItem(8);

    ASSERT_EQ(root.DeleteNode(b), 0);
    EXPECT_EQ(deleted, 2);  // only nodes with a data item reach the delete function
    for (unsigned long id : {2ul, 4ul, 5ul, 6ul}) EXPECT_EQ(root.GetNode(id), nullptr) << id;
    // GetNumNode still counts 6 because it counts id slots; emptied slots are not given back, so
    // the next AddNode gets id 7.
    EXPECT_EQ(root.GetNumNode(), 6);
    EXPECT_EQ(ChildTags(&root), "a,c");  // the root's children lose it too

    PlainNode* d = root.AddNode();
    EXPECT_EQ(d->GetPlainID(), 7u);
    EXPECT_EQ(ChildTags(&root), "a,c,");
    RootPlainNode other;
    other.SetRootPlain(&other);
    EXPECT_EQ(root.DeleteNode(other.AddNode()), -1);  // not a node of this tree
    EXPECT_EQ(root.DeleteNode(&root), -1);
    EXPECT_EQ(root.GetNode(0), nullptr);
    EXPECT_EQ(root.GetNode(99), nullptr);

    // ReleaseAllNodes clears the node list, the child list and the root pointer, so the tree must
    // be pointed at itself again before it can add nodes.
    root.ReleaseAllNodes();
    EXPECT_EQ(root.GetNumNode(), 0);
    EXPECT_EQ(root.GetNumChildren(), 0);
    EXPECT_EQ(root.GetRootPlain(), nullptr);
    EXPECT_EQ(root.AddNode(), nullptr);  // no root: "Missing m_pRootPlain!"
}

// As the cases show, direction 1 swaps with the previous child, 2 with the next, 3 with the first
// and 4 with the last; at the end of the list a move does nothing, and direction 5 changes
// nothing, yet each call returns 0.
TEST_F(PlainNodeTest, MoveChildSwapsWithinParent) {
    struct Case {
        int direction;
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {2, 0, "b,a,c,d"}, {1, 0, "a,b,c,d"}, {2, 3, "a,b,c,d"},
        {1, 2, "a,c,b,d"}, {3, 2, "c,b,a,d"}, {4, 1, "a,d,c,b"},  // swaps, no rotation
        {3, 0, "a,b,c,d"}, {4, 3, "a,b,c,d"}, {5, 1, "a,b,c,d"},
    };
    for (const Case& c : cases) {
        RootPlainNode r;
        r.SetRootPlain(&r);
        PlainNode* sec = r.AddNode();
        AddChildren(sec, {"a", "b", "c", "d"});
        EXPECT_EQ(r.MoveChild(c.direction, sec->GetChild(c.index)), 0);
        EXPECT_EQ(ChildTags(sec), c.expected) << c.direction << " " << c.index;
        EXPECT_EQ(r.MoveChild(1, sec), -1);  // first-level node: no parent node
    }
}

// Before 1 puts the node in front of child index and 0 after it; index 9 appends and -3 goes to
// the front. The new node is id 5, after sec 1 and a, b, c as 2 to 4.
TEST_F(PlainNodeTest, InsertChildAndSiblingPositions) {
    struct Case {
        int index, before;
        const char* expected;
    };
    const Case cases[] = {{0, 1, "new,a,b,c"},
                          {0, 0, "a,new,b,c"},
                          {2, 0, "a,b,c,new"},
                          {9, 1, "a,b,c,new"},
                          {-3, 1, "new,a,b,c"}};
    for (const Case& c : cases) {
        RootPlainNode r;
        r.SetRootPlain(&r);
        PlainNode* sec = r.AddNode();
        AddChildren(sec, {"a", "b", "c"});
        PlainNode* n = sec->InsertChild(c.index, c.before);
        n->SetTag("new");
        EXPECT_EQ(ChildTags(sec), c.expected) << c.index << " " << c.before;
        EXPECT_EQ(n->GetPlainID(), 5u);
        EXPECT_EQ(n->GetParentID(), sec->GetPlainID());
        EXPECT_EQ(n->GetNest(), 5u);
    }

    PlainNode* sec = root.AddNode();
    AddChildren(sec, {"a", "b"});
    // InsertSibling(1) goes before the node and InsertSibling(0) after it.
    sec->GetChild(1)->InsertSibling(1)->SetTag("before-b");
    sec->GetChild(0)->InsertSibling(0)->SetTag("after-a");
    EXPECT_EQ(ChildTags(sec), "a,after-a,before-b,b");
    EXPECT_EQ(sec->InsertSibling(0), nullptr);  // "No Parent!"
    // The node's parent id is sec but it is not in sec's child list, so InsertSibling and
    // DeleteChild both refuse it.
    PlainNode* orphan = root.AddNodeToRootList(sec->GetPlainID());
    EXPECT_EQ(orphan->InsertSibling(0), nullptr);  // "Corrupted Child list!"
    EXPECT_EQ(sec->DeleteChild(sec->GetChild(1)), 1);
    EXPECT_EQ(ChildTags(sec), "a,before-b,b");
    EXPECT_EQ(sec->DeleteChild(orphan), -1);
}

TEST_F(PlainNodeTest, AttributeReaders) {
    PlainNode* n = root.AddNode();
    n->AddAttr("Hex", "1f");
    n->AddAttr("Prefixed", "0x1f");
    n->AddAttr("Mixed", "aB9 zz");
    n->AddAttr("Num", "42abc");
    n->AddAttr("Neg", " -7");

    struct HexCase {
        const char* name;
        int result;
        unsigned long value;
    };
    // Names match without regard to case, and hex digits are read up to the first other character:
    // "1f" gives 31, "0x1f" stops at the x and gives 0, "aB9 zz" stops at the blank. A missing
    // name returns -1 and leaves 99.
    for (const HexCase& c : {HexCase{"hex", 0, 31}, HexCase{"Prefixed", 0, 0},
                             HexCase{"Mixed", 0, 0xab9}, HexCase{"missing", -1, 99}}) {
        unsigned long v = 99;
        EXPECT_EQ(n->GetAttrHex(c.name, v), c.result) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
    int i = 99;
    // GetAttrInt reads a leading number: "42abc" gives 42, and " -7" skips the blank and gives -7.
    EXPECT_EQ(n->GetAttrInt("Num", i), 0);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(n->GetAttrInt("Neg", i), 0);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(n->GetAttrInt("none", i), -1);

    CTxt t("old");
    EXPECT_EQ(n->GetAttrText("none", t), 0);
    EXPECT_STREQ(t, "");
    // GetAttrList returns the attribute count and joins name="value" pairs with ", " in the order
    // they were added.
    EXPECT_EQ(n->GetAttrList(t), 5);
    EXPECT_STREQ(t, "Hex=\"1f\", Prefixed=\"0x1f\", Mixed=\"aB9 zz\", Num=\"42abc\", Neg=\" -7\"");

    // A node outside any tree still stores the attribute, as FindAttr shows, but GetAttr by index
    // returns null.
    PlainNode loose;  // not in a tree
    loose.AddAttr("a", "1");
    EXPECT_EQ(loose.GetAttr(0), nullptr);
    EXPECT_NE(loose.FindAttr("A"), nullptr);

    // GetContentBin turns &lt; into <, &#x41; into A and the two characters \t into a tab, giving
    // 11 characters.
    n->SetContent("a&lt;b&#x41;\\tc&bogus;");
    EXPECT_EQ(n->GetContentBin(t), 11);
    EXPECT_STREQ(t, "a<bA\tcogus;");
}

// Ids: S 1, the Items 2 to 4, Other 5, Rpt 6. FindContent ignores case and the trailing CR LF of
// node 2 but counts inner blanks; its slot arguments start at node 1 as slot 0, so slot 2 is node
// 3.
TEST_F(PlainNodeTest, SearchesIgnoreCaseAndLayoutWhiteSpace) {
    ASSERT_EQ(LoadText(root,
                       "<Doc><S><Item>abc\r\n</Item><Item>a\tb c</Item><Item>ab</Item>"
                       "<Other>ABC</Other><Rpt>x &lt;Sel y&gt;</Rpt></S></Doc>"),
              0);
    PlainNode* s = root.GetNode(1);
    EXPECT_EQ(root.FindContent("ABC", 0, 0), root.GetNode(2));
    EXPECT_EQ(root.FindContent("abc", 2, 0), root.GetNode(5));  // from list slot 2 on
    EXPECT_EQ(root.FindContent("abc", 2, 4), nullptr);          // slots 2 and 3 only
    EXPECT_EQ(root.FindContent("a b c", 0, 0), nullptr);        // blanks count here
    EXPECT_EQ(root.FindContentTag("item", "abc", 0, 0), root.GetNode(2));
    EXPECT_EQ(root.FindContentTag("item", "abc", 2, 0), root.GetNode(3));  // blanks removed
    // A null content matches the first node with the tag.
    EXPECT_EQ(root.FindContentTag("item", nullptr, 0, 0), root.GetNode(2));
    EXPECT_EQ(root.FindContentTag("rpt", "<sely", 0, 0), root.GetNode(6));  // contains
    EXPECT_EQ(root.FindContentTag("rpt", "sely", 0, 0), nullptr);
    // Blanks are dropped from the searched text too: "a b" finds node 4 holding "ab", while node 3
    // becomes abc.
    EXPECT_EQ(s->FindChild("ITEM", "a b"), root.GetNode(4));
    EXPECT_EQ(s->FindChild("other", "abc"), root.GetNode(5));
    EXPECT_EQ(s->FindChild("other", "x"), nullptr);
    EXPECT_EQ(root.FindTag("OTHER", 0, 0), root.GetNode(5));
    EXPECT_EQ(root.FindTag("s"), s);  // subtree search, the node itself included
    EXPECT_EQ(s->FindTag("rpt"), root.GetNode(6));
    EXPECT_EQ(root.GetNode(2)->FindTag("rpt"), nullptr);
}

// Records visits; the tag's first letter decides the answer: 'p' prunes, 'h' hits.
int Visit(PlainNode* node, void* log, void*) {
    static_cast<std::string*>(log)->append(node->GetTag()).append(" ");
    char c = node->GetTag()[0];
    return c == 'p' ? -1 : c == 'h' ? 1 : 0;
}

// Tree: top with a, p, h1, h2; a holds h0 and p holds hidden. IterateNodes returns the number of
// hits, 3 in pre-order, and hidden is never visited because p returned -1 before its children.
TEST_F(PlainNodeTest, IterateNodesOrderPruningAndFirstHit) {
    PlainNode* top = root.AddNode();
    top->SetTag("top");
    AddChildren(top, {"a", "p", "h1", "h2"});
    AddChildren(top->GetChild(1), {"hidden"});
    AddChildren(top->GetChild(0), {"h0"});

    std::string log;
    EXPECT_EQ(top->IterateNodes(0, Visit, &log, nullptr), 3);
    EXPECT_EQ(log, "top a h0 p h1 h2 ");  // pre-order; p's subtree pruned

    log.clear();
    // Post-order visits children before their parent, so p's -1 comes too late to skip hidden and
    // the hits rise to 4.
    EXPECT_EQ(top->IterateNodes(ITER_POSTORDER, Visit, &log, nullptr), 4);
    EXPECT_EQ(log, "h0 a hidden p h1 h2 top ");

    log.clear();
    // ITER_FIRST stops at the first hit, h0, and returns 1.
    EXPECT_EQ(top->IterateNodes(ITER_FIRST, Visit, &log, nullptr), 1);
    EXPECT_EQ(log, "top a h0 ");
}

TEST_F(PlainNodeTest, SortChildrenKeepsEmptySlotsLast) {
    PlainNode* sec = root.AddNode();
    AddChildren(sec, {"c", "a", "d", "b"});
    // The sort hands the compare function pointers to the stored node pointers, hence the cast to
    // PlainNode* const* before reading the tag.
    auto byTag = [](const void* x, const void* y) {
        return strcasecmp((*static_cast<PlainNode* const*>(x))->GetTag(),
                          (*static_cast<PlainNode* const*>(y))->GetTag());
    };
    EXPECT_EQ(sec->SortChildren(byTag), 0);
    EXPECT_EQ(ChildTags(sec), "a,b,c,d");

    // A node destroyed behind the tree's back leaves its id in the list: kept, after the rest.
    RootPlainNode::DeleteNodeIt(root.GetNode(3), &root, nullptr);
    sec->InsertChild(0, 1)->SetTag("z");
    sec->InsertChild(0, 1)->SetTag("y");
    EXPECT_EQ(ChildTags(sec), "y,z,(null),b,c,d");
    EXPECT_EQ(sec->SortChildren(byTag), 0);
    EXPECT_EQ(ChildTags(sec), "b,c,d,y,z,(null)");
}

// LoadHTM returns the node count: html 1, body 2, /body 3, br 4, /HTML 5; the x before the first
// tag makes no node, and no node gets children. "x<html>" is 7 characters, so body's '<' stands at
// 7.
TEST_F(PlainNodeTest, LoadHTMScansLooselyAndPairsEndTags) {
    RootPlainNode html;
    CTxt unused;
    const char* text = "x<html><body class=\"big one\" id=7>Hi there</body><br></HTML>";
    ASSERT_EQ(html.LoadHTM(text, unused), 5);

    PlainNode* body = html.GetNode(2);
    EXPECT_STREQ(body->GetTag(), "body");
    EXPECT_STREQ(body->GetContent(), "Hi there");
    EXPECT_EQ(body->GetDataItem(), 7u);  // where its '<' stands
    ASSERT_EQ(body->GetNumAttr(), 2);
    EXPECT_STREQ(body->GetAttr(0)->GetName(), "class");
    EXPECT_STREQ(body->GetAttr(0)->GetValue(), "bigone");  // blanks in a value are dropped
    EXPECT_STREQ(body->GetAttr(1)->GetName(), "id");
    EXPECT_STREQ(body->GetAttr(1)->GetValue(), "7");

    // End tags and their start tags name each other; unpaired ones keep 0.
    EXPECT_EQ(body->GetParentID(), 3u);
    EXPECT_EQ(html.GetNode(3)->GetParentID(), 2u);
    EXPECT_EQ(html.GetNode(1)->GetParentID(), 5u);
    EXPECT_EQ(html.GetNode(5)->GetParentID(), 1u);
    EXPECT_EQ(html.GetNode(4)->GetParentID(), 0u);
    EXPECT_EQ(html.GetNumChildren(), 0);
}

// ShowNodes writes Nodes.txt into the home folder and returns the live node count, 2; the node
// added and deleted at once is skipped. Each line holds id, padded tag, parent, nest, attribute
// count, data item and content, then one indented line per attribute, all ending in CR LF.
TEST_F(PlainNodeTest, ShowNodesListsEveryNode) {
    ASSERT_EQ(LoadText(root, "<Doc><Sec k='v' w=''><It>abc</It></Sec></Doc>"), 0);
    root.GetNode(2)->SetDataItem(12);
    root.DeleteNode(root.AddNode());
    EXPECT_EQ(root.ShowNodes(0), 2);
    EXPECT_EQ(ReadFileText(home.File("Nodes.txt")),
              "   1. Sec                      (Parent=0, Nest=1, Attr=2, Data=0), Content=\"\"\r\n"
              "      k=\"v\"\r\n"
              "      w=\"\"\r\n"
              "   2. It                       (Parent=1, Nest=2, Attr=0, Data=12), "
              "Content=\"abc\"\r\n");
}

}  // namespace
