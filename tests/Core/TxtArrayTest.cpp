// CTxtArray: elements, sorting, search and name|value pairs.

#include "Core/Text/TxtArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Clears the array before adding, so one CTxtArray can be refilled for each table case. It returns
// the array's address so the result can be passed straight to Compare.
CTxtArray* Make(CTxtArray& a, std::initializer_list<const char*> items) {
    a.RemoveAll();
    for (const char* s : items) a.Add(s);
    return &a;
}

// Flattens the array into std::strings for whole-array comparison. Slots for which GetAtTxt gives
// no text become "<null>", so gaps stay visible in failure output.
std::vector<std::string> Texts(const CTxtArray& a) {
    std::vector<std::string> v;
    for (int i = 0; i < a.GetSize(); i++) {
        const char* s = a.GetAtTxt(i);
        v.push_back(s ? s : "<null>");
    }
    return v;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(TxtArray, ElementsGrowOverGapsAndReadAsNoText) {
    CTxtArray a;
    EXPECT_EQ(a.Add("a"), 0);
    EXPECT_EQ(a.Add(nullptr), 1);  // an element without text
    // GetAt still yields an element object for an element added with nullptr, while GetAtTxt
    // reports no text; the two accessors differ on this case.
    ASSERT_NE(a.GetAt(1), nullptr);
    EXPECT_EQ(a.GetAtTxt(1), nullptr);

    EXPECT_EQ(a.SetAt(4, "e"), 0);  // grows over a gap of null slots
    EXPECT_EQ(a.GetSize(), 5);
    // Slots 2 and 3, created by the growth, hold no element at all, so GetAt gives nullptr there,
    // unlike slot 1.
    EXPECT_EQ(a.GetAt(2), nullptr);
    EXPECT_EQ(a.GetAtTxt(3), nullptr);
    EXPECT_EQ(a.SetAt(2, "c"), 0);  // fills the gap
    EXPECT_EQ(a.SetAt(0, "A"), 0);  // replaces in place
    // A negative index is rejected with -1 and leaves the size at 5.
    EXPECT_EQ(a.SetAt(-1, "x"), -1);

    a.Insert(1, "ins");
    EXPECT_EQ(Texts(a), (Strings{"A", "ins", "<null>", "c", "<null>", "e"}));
    // Insert with a negative position changes nothing, so the size stays at 6.
    a.Insert(-1, "never");
    EXPECT_EQ(a.GetSize(), 6);

    // Index 6 equals the size, so it is one past the end and is rejected like -1.
    EXPECT_EQ(a.RemoveAt(6), -1);
    EXPECT_EQ(a.RemoveAt(-1), -1);
    EXPECT_EQ(a.RemoveAt(4), 0);  // a null slot removes cleanly
    EXPECT_EQ(a.RemoveAt(0), 0);
    EXPECT_EQ(Texts(a), (Strings{"ins", "<null>", "c", "e"}));
    // After two removals the size is 4, so index 4 and index -1 are both out of range and read as
    // no text.
    EXPECT_EQ(a.GetAtTxt(4), nullptr);
    EXPECT_EQ(a.GetAtTxt(-1), nullptr);
    EXPECT_EQ(a.GetAt(99), nullptr);

    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
    // After RemoveAll the next Add lands at index 0 again.
    EXPECT_EQ(a.Add("again"), 0);
}

TEST(TxtArray, DelimitedTextAndCrLfText) {
    CTxtArray a;
    a.Add("a");
    a.Add(nullptr);
    a.SetAt(3, "b");  // slot 2 stays null
    CTxt out("old");
    // GetDelimTxt replaces "old" rather than appending to it, puts the delimiter after every
    // element including the last, and returns the slot count. The nullptr element and the gap both
    // give empty fields, so 4 slots yield "a,,,b,".
    EXPECT_EQ(a.GetDelimTxt(out, ','), 4);
    EXPECT_STREQ(out, "a,,,b,");

    CTxt t("old");
    // LoadFromArray follows the same pattern with CR LF after each slot; an empty array gives an
    // empty text and 0.
    EXPECT_EQ(t.LoadFromArray(&a), 4);
    EXPECT_STREQ(t, "a\r\n\r\n\r\nb\r\n");
    CTxtArray empty;
    EXPECT_EQ(t.LoadFromArray(&empty), 0);
    EXPECT_STREQ(t, "");
}

TEST(TxtArray, CompareCodes) {
    CTxtArray a, b;
    struct Case {
        std::initializer_list<const char*> left, right;
        int expected;
    } cases[] = {
        {{"x", "Y"}, {"X", "y"}, 0},
        {{"x"}, {"x", "y"}, -1},
        {{"x", "y"}, {"x", "z"}, -2},
        {{}, {}, 0},
    };
    // Per the table, Compare ignores case ("x","Y" against "X","y" gives 0). It returns -1 when
    // the sizes differ and -2 when the sizes match but an element differs.
    for (const Case& c : cases) {
        Make(a, c.left);
        EXPECT_EQ(a.Compare(Make(b, c.right)), c.expected);
    }
    // A null array counts as a size mismatch.
    EXPECT_EQ(a.Compare(nullptr), -1);
}

TEST(TxtArray, SortIsCaseInsensitiveWithLowerCaseFolding) {
    CTxtArray a;
    Make(a, {"b", "A", "c"});
    a.Sort();
    EXPECT_EQ(Texts(a), (Strings{"A", "b", "c"}));

    // '_' lies between 'Z' and 'a': folding to lower case puts it before letters.
    Make(a, {"Beta", "_under", "alpha", "ALPHA2", "10", "9"});
    // Digits compare byte by byte, so "10" precedes "9". "alpha" precedes "ALPHA2" because, once
    // folded, it is a prefix of it.
    a.Sort();
    EXPECT_EQ(Texts(a), (Strings{"10", "9", "_under", "alpha", "ALPHA2", "Beta"}));

    // Gaps and elements without text become empty texts at the front.
    a.RemoveAll();
    a.Add("z");
    a.Add(nullptr);
    a.SetAt(3, "m");
    // Sort turns the nullptr element at slot 1 and the gap at slot 2 into real empty texts, so
    // Texts shows "" rather than "<null>".
    a.Sort();
    EXPECT_EQ(Texts(a), (Strings{"", "", "m", "z"}));
}

TEST(TxtArray, Search) {
    CTxtArray a;
    Make(a, {"ABc", "abd", "xBCx", "BC"});
    a.SetAt(5, "tail");  // slot 4 is a gap the searches step over
    // FindString matches whole elements ignoring case and returns the first index. A mere prefix
    // such as "ab", or a null argument, gives -1.
    EXPECT_EQ(a.FindString("abd"), 1);
    EXPECT_EQ(a.FindString("ABD"), 1);
    EXPECT_EQ(a.FindString("ab"), -1);
    EXPECT_EQ(a.FindString("TAIL"), 5);
    EXPECT_EQ(a.FindString(nullptr), -1);

    EXPECT_EQ(a.FindStringStart("ab"), 1);  // exact bytes: "ABc" does not start with "ab"
    EXPECT_EQ(a.FindStringStart("AB"), 0);
    EXPECT_EQ(a.FindStringStart("q"), -1);

    // FindStringSegment matches a substring ignoring case and returns the first hit, so "bc" finds
    // "ABc" at 0 before "xBCx" or "BC". A needle longer than every element fails.
    EXPECT_EQ(a.FindStringSegment("bc"), 0);  // "ABc"
    EXPECT_EQ(a.FindStringSegment("cx"), 2);
    EXPECT_EQ(a.FindStringSegment("bcx"), 2);
    EXPECT_EQ(a.FindStringSegment("xbcx"), 2);  // the whole element
    EXPECT_EQ(a.FindStringSegment("xbcxy"), -1);

    // AddIfNew returns 0 when the text already exists ignoring case ("bc" against "BC") and 1
    // after appending, which takes the size from 6 to 7. AddIfNewIdx instead returns the index:
    // the existing one (6 for "NEW") or the new one (7).
    EXPECT_EQ(a.AddIfNew("bc"), 0);
    EXPECT_EQ(a.AddIfNew("new"), 1);
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a.AddIfNewIdx("NEW"), 6);
    EXPECT_EQ(a.AddIfNewIdx("other"), 7);
}

TEST(TxtArray, NameValuePairs) {
    CTxtArray a;
    // SetValue stores "name|value" and returns the index. A name that matches an existing one
    // ignoring case replaces the whole element, taking the new spelling of the name.
    EXPECT_EQ(a.SetValue("Color", "Red"), 0);
    EXPECT_EQ(Texts(a), (Strings{"Color|Red"}));
    EXPECT_EQ(a.SetValue("Size", "9"), 1);
    EXPECT_EQ(a.SetValue("color", "Blue"), 0);
    EXPECT_EQ(Texts(a), (Strings{"color|Blue", "Size|9"}));
    // A null value removes the pair, so a second removal finds nothing and returns -1.
    EXPECT_EQ(a.SetValue("COLOR", nullptr), 0);
    EXPECT_EQ(a.SetValue("COLOR", nullptr), -1);
    EXPECT_EQ(Texts(a), (Strings{"Size|9"}));

    Make(a, {"ab|1", "a|x|y", "bare", "e|"});
    CTxt v("keep");
    struct Case {
        const char* name;
        int index;
        const char* value;
    } cases[] = {
        {"a", 1, "x|y"},  // a longer name with the same start is another name
        {"AB", 0, "1"},
        {"bare", 2, ""},
        {"e", 3, ""},
    };
    // FindValue takes everything after the first '|' that follows the name, so "a|x|y" yields
    // "x|y". A bare name, or a name with a trailing '|', yields an empty value.
    for (const Case& c : cases) {
        EXPECT_EQ(a.FindValue(c.name, v, 0), c.index) << c.name;
        EXPECT_STREQ(v, c.value) << c.name;
    }

    // With 0 as the third argument, a miss leaves v untouched. With 1, v receives "<name> to
    // found". FindValueReset empties v.
    v = "keep";
    EXPECT_EQ(a.FindValue("missing", v, 0), -1);
    EXPECT_STREQ(v, "keep");
    EXPECT_EQ(a.FindValue("a|x", v, 0), -1);  // a name never holds '|'
    EXPECT_EQ(a.FindValue("missing", v, 1), -1);
    EXPECT_STREQ(v, "missing to found");
    EXPECT_EQ(a.FindValueReset("missing", v, 0), -1);
    EXPECT_STREQ(v, "");

    CTxtArray empty;
    // Even an empty array writes the text for a third argument of 1.
    EXPECT_EQ(empty.FindValue("a", v, 1), -1);
    EXPECT_STREQ(v, "a to found");
}

TEST(TxtArray, FindValueCopiesAtMostTenThousandCharacters) {
    CTxtArray a;
    std::string big(30000, 'v');
    a.SetValue("big", big.c_str());
    CTxt v;
    // The stored value is 30000 characters long, yet FindValue copies only the first kMaxValue of
    // them.
    EXPECT_EQ(a.FindValue("big", v, 0), 0);
    EXPECT_EQ(v.GetLength(), CTxtArray::kMaxValue);
    EXPECT_EQ(std::string(v), big.substr(0, CTxtArray::kMaxValue));
}
