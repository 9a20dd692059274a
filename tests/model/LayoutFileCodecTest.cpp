/*
 * Tests LayoutFileCodec, which turns layout JSON into a tree of RudidiveItem values and back, and
 * LayoutDump, which prints such a tree as text. Decoding must reject the whole file on any fault,
 * keep every string and double exact across a round trip, and stop at a fixed nesting depth with a
 * short message. decode has a one-pass reader, decodeQuickly, and a full reader, decodeThoroughly;
 * one test checks that the quick reader either declines or yields the full reader's tree, and that
 * decode always fails exactly as the full reader does. The helpers load fixture bytes, build app
 * items and wrap a content object in a one-root document.
 */
#include "model/LayoutDump.h"
#include "model/LayoutFileCodec.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace tb;

namespace {

// A file that fails to open records a failure and yields empty bytes, which decode then refuses.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TILEBLOOM_TEST_FIXTURES "/model/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The title is the id in upper case and the bundle id is the id itself; the default bookmark needs
// the explicit length 3 because its first byte is zero, which would otherwise end the string.
RudidiveItem app(const QString& id, double date = 0.25, QByteArray bookmark = QByteArray("\x00\xff\x10", 3)) {
    return RudidiveItem::makeApp(id, id.toUpper(), {id, date, std::move(bookmark)});
}

// Wraps one content object in a one-item root list with id p, so a test can vary the content
// alone.
QByteArray withContent(const char* contentJson) {
    return QByteArray(R"([{"id":"p","content":)") + contentJson + "}]";
}

}  // namespace

TEST(LayoutFileCodec, ReadsTheDocumentedShape) {
    const auto decoded = LayoutFileCodec::decode(fixture("layout-example.json"));
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    const RudidiveItem::List& roots = decoded.value();
    ASSERT_EQ(roots.size(), 2u);

    // The dump shows the whole tree at once: kinds, ids, titles (absent or null gives "nil").
    EXPECT_EQ(LayoutDump::dump(roots).toStdString(),
              "Page page-0 title=Page 1\n"
              "  App org.gnome.Nautilus bundle=org.gnome.Nautilus\n"
              "  Folder 7B0F7E0A-1C55-4C8B-9A8A-5E2A4C6D9F00 title=Internet\n"
              "    FolderPage 2D1D0C36-90F8-4E5E-8A56-3D7A8E0C6B11 title=nil\n"
              "      App firefox-esr bundle=firefox-esr\n"
              "placeholder\n"
              "  Unknown widget-1\n"
              "Page page-1 title=nil\n");

    // Indices follow the dump above: the first child of the first page is the Files app, and
    // firefox sits in the folder's first page.
    const RudidiveItem::AppInfo& files = roots[0].children()[0].content().appInfo();
    EXPECT_EQ(files.bookmark, QByteArray("\x01\x02\x03"));
    EXPECT_EQ(files.modificationDate, 0.5);
    const RudidiveItem& firefox = roots[0].children()[1].children()[0].children()[0];
    EXPECT_EQ(firefox.content().appInfo().modificationDate, 0.0);  // written as the integer 0
    EXPECT_TRUE(firefox.content().appInfo().bookmark.isEmpty());
    EXPECT_FALSE(roots[0].children()[2].title().has_value());  // "title": null
    EXPECT_TRUE(roots[1].children().empty());
}

TEST(LayoutFileCodec, WritesSortedMembersAndOmitsAbsentTitles) {
    const RudidiveItem::List roots{RudidiveItem::makePage(
        "page-0", std::nullopt, {app("a/b"), RudidiveItem("u", QString("U"), RudidiveItem::Content::unknown())})};
    // Members come out sorted by name, indented two spaces per level with " : " between name and
    // value; the app payload sits under _0 and the bookmark bytes appear as encoded text.
    const QByteArray text = LayoutFileCodec::encode(roots);
    EXPECT_EQ(text.toStdString(),
              "[\n"
              "  {\n"
              "    \"content\" : {\n"
              "      \"page\" : {\n"
              "        \"items\" : [\n"
              "          {\n"
              "            \"content\" : {\n"
              "              \"app\" : {\n"
              "                \"_0\" : {\n"
              "                  \"bookmark\" : \"AP8Q\",\n"
              "                  \"bundleID\" : \"a/b\",\n"
              "                  \"modificationDate\" : 0.25\n"
              "                }\n"
              "              }\n"
              "            },\n"
              "            \"id\" : \"a/b\",\n"
              "            \"title\" : \"A/B\"\n"
              "          },\n"
              "          {\n"
              "            \"content\" : {\n"
              "              \"unknown\" : {}\n"
              "            },\n"
              "            \"id\" : \"u\",\n"
              "            \"title\" : \"U\"\n"
              "          }\n"
              "        ]\n"
              "      }\n"
              "    },\n"
              "    \"id\" : \"page-0\"\n"
              "  }\n"
              "]\n");
}

TEST(LayoutFileCodec, EncodeThenDecodeGivesAnEqualTree) {
    // The title mixes non-ASCII letters, quotes, a backslash, a newline, a tab, a control
    // character and an emoji, each of which must be escaped or kept so it reads back equal.
    const RudidiveItem folder = RudidiveItem::makeFolder(
        "f", QString("Ünïcode \"quoted\" \\ \n\t\x01 😀"),
        {RudidiveItem::makePage("fp", std::nullopt, {app("x", -63114076800.0), app("y", 1e-9, {})}),
         RudidiveItem::makePage("empty", QString(), {})});
    const RudidiveItem::List roots{
        RudidiveItem::makePage("page-0", QString("Page 1"),
                               {app("a", 786'000'000.123456789), folder,
                                RudidiveItem("placeholder", std::nullopt, RudidiveItem::Content::placeholder())}),
        RudidiveItem("odd-root", std::nullopt, RudidiveItem::Content::unknown()),
        RudidiveItem::makePage("page-2", QString("Page 3"), {app("a")}),  // duplicate id is allowed
    };
    const auto decoded = LayoutFileCodec::decode(LayoutFileCodec::encode(roots));
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    EXPECT_EQ(decoded.value(), roots);
    // An empty root list is valid and reads back empty.
    EXPECT_TRUE(LayoutFileCodec::decode("[]").value().empty());
}

TEST(LayoutFileCodec, StringsThatUtf8CannotCarryStillReadBackUnchanged) {
    // A file may spell a lone surrogate as an escape; writing it back must not change it.
    const auto decoded = LayoutFileCodec::decode(R"([{"id":"a\ud800b","title":"\udc00","content":{"unknown":{}}}])");
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    // The escape becomes the single UTF-16 unit 0xD800 inside the id.
    EXPECT_EQ(decoded.value()[0].id(), QString("a") + QChar(0xD800) + QString("b"));
    const auto again = LayoutFileCodec::decode(LayoutFileCodec::encode(decoded.value()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), decoded.value());
}

TEST(LayoutFileCodec, ContentMustNameExactlyOneKnownKind) {
    struct Case {
        const char* content;
        bool accepted;
    };
    // Exactly one known kind is required; a member with an unrecognized name is ignored once one
    // known kind is present, and a payload's own extra members are allowed.
    const Case cases[] = {
        {R"({})", false},
        {R"({"widget":{}})", false},
        {R"({"page":{"items":[]},"folder":{"pages":[]}})", false},
        {R"({"placeholder":{},"unknown":{}})", false},
        {R"({"page":{"items":[]},"widget":{}})", true},
        {R"({"placeholder":{"x":1}})", true},
        {R"({"unknown":{"anything":[1,2]}})", true},
    };
    for (const Case& c : cases) {
        const auto decoded = LayoutFileCodec::decode(withContent(c.content));
        EXPECT_EQ(decoded.ok(), c.accepted) << c.content;
        // Only the expected rejections must carry the key-count message; an unexpected outcome is
        // already reported by the check above.
        if (!c.accepted && !decoded.ok()) {
            EXPECT_EQ(decoded.error().message, LayoutFileCodec::kInvalidKeyCount) << c.content;
        }
    }
    // The extra member does not survive the next write.
    const auto extra = LayoutFileCodec::decode(withContent(R"({"page":{"items":[]},"widget":{}})"));
    EXPECT_FALSE(LayoutFileCodec::encode(extra.value()).contains("widget"));
}

TEST(LayoutFileCodec, AnyFaultRejectsTheWholeFile) {
    const char* const bad[] = {
        "",
        "{}",
        "[1]",
        R"([{"content":{"unknown":{}}}])",                     // no id
        R"([{"id":7,"content":{"unknown":{}}}])",              // id not a string
        R"([{"id":"a","title":3,"content":{"unknown":{}}}])",  // title not a string
        R"([{"id":"a"}])",                                     // no content
        R"([{"id":"a","content":{"page":{}}}])",               // page without items
        R"([{"id":"a","content":{"folder":{"items":[]}}}])",   // folder without pages
        R"([{"id":"a","content":{"placeholder":[]}}])",        // payload not an object
        R"([{"id":"a","content":{"app":{"bundleID":"x"}}}])",  // app without _0
        R"([{"id":"a","content":{"app":{"_0":{"bundleID":"x","modificationDate":0}}}}])",
        R"([{"id":"a","content":{"app":{"_0":{"bundleID":"x","modificationDate":"0","bookmark":""}}}}])",
        R"([{"id":"a","content":{"app":{"_0":{"bundleID":"x","modificationDate":0,"bookmark":"***"}}}}])",
        R"([{"id":"a","content":{"app":{"_0":{"bundleID":"x","modificationDate":0,"bookmark":"AQI"}}}}])",
        R"([{"id":"a","content":{"app":{"_0":{"bundleID":"x","modificationDate":1e999,"bookmark":""}}}}])",
    };
    for (const char* text : bad) EXPECT_FALSE(LayoutFileCodec::decode(text).ok()) << text;

    // A fault deep inside, after valid siblings, still rejects everything.
    EXPECT_FALSE(LayoutFileCodec::decode(fixture("layout-two-kinds.json")).ok());
    const auto truncated = LayoutFileCodec::decode(fixture("layout-truncated.json"));
    ASSERT_FALSE(truncated.ok());
    // Syntax errors share this prefix, whatever detail follows it.
    EXPECT_TRUE(truncated.error().message.startsWith("The layout file is not valid JSON"))
        << truncated.error().message.toStdString();
}

TEST(LayoutFileCodec, DeepNestingFailsClearlyInsteadOfExhaustingTheStack) {
    // nested(d) gives d pages, each the only item of the one above, with an empty item list at the
    // bottom; nested(1) is a single root page.
    auto nested = [](int depth) {
        QByteArray text;
        for (int i = 0; i < depth; ++i) text += R"([{"id":"p","content":{"page":{"items":)";
        text += "[]";
        for (int i = 0; i < depth; ++i) text += "}}}]";
        return text;
    };
    // Exactly the limit is accepted; one level more is refused, and so are far deeper inputs,
    // whose error must still be one short line.
    EXPECT_TRUE(LayoutFileCodec::decode(nested(RudidiveItem::maxNestingDepth)).ok());
    for (int depth : {RudidiveItem::maxNestingDepth + 1, 5000, 100000}) {
        const auto decoded = LayoutFileCodec::decode(nested(depth));
        ASSERT_FALSE(decoded.ok()) << depth;
        // One short line, not a path through every level.
        EXPECT_LT(decoded.error().message.size(), 200) << depth;
        EXPECT_FALSE(decoded.error().message.contains('\n')) << depth;
    }
    // The path in the message stops after a few levels and ends with an ellipsis.
    EXPECT_EQ(
        LayoutFileCodec::decode(nested(RudidiveItem::maxNestingDepth + 1)).error().message,
        "The layout is nested more than 128 levels deep at root[0].content.page.items[0].content.page.items[0]….");
}

// Layout files are read in one pass when they can be; that reader must never take a file the full
// reader refuses, nor read one differently. It leaves anything it is unsure of to the full reader.
TEST(LayoutFileCodec, TheOnePassReaderReadsExactlyAsTheFullReaderOrLeavesTheFileToIt) {
    // readInOnePass says whether the one-pass reader must produce a tree; false means it must
    // decline and leave the file to the full reader.
    struct Case {
        QByteArray text;
        bool readInOnePass;
    };
    const RudidiveItem::List tree{RudidiveItem::makePage(
        "page-0", QString("Ünïcode \"quoted\" \\ \n\t\x01 😀"),
        {app("a", 786'000'000.123456789), app("b", -63114076800.0, {}),
         RudidiveItem::makeFolder("f", std::nullopt, {RudidiveItem::makePage("fp", QString(), {app("c")})}),
         RudidiveItem("gap", std::nullopt, RudidiveItem::Content::placeholder())})};
    const Case cases[] = {
        {fixture("layout-example.json"), true},
        {LayoutFileCodec::encode(tree), true},
        {"[]", true},
        {" \r\n\t[ ] \n", true},
        // A member named twice counts with its last value, as in the full reader.
        {R"([{"id":"a","id":"b","title":"x","title":null,"content":{"unknown":{}}}])", true},
        {withContent(R"({"placeholder":{},"placeholder":{"x":1}})"), true},
        // Escaped member names, members nobody reads, numbers of every spelling.
        {R"([{"\u0069d":"a","extra":{"n":[1,-2.5e3,0.0,true,false,null,"s"]},"content":{"unknown":{}}}])", true},
        {withContent(R"({"app":{"_0":{"bundleID":"x","modificationDate":12345678901234567890123,"bookmark":""}}})"),
         true},
        {withContent(R"({"app":{"_0":{"bundleID":"x","modificationDate":1E+2,"bookmark":"AQI="}}})"), true},
        // Text the full reader reads differently or more leniently than strict JSON.
        {"\xEF\xBB\xBF[]", false},                                                // byte-order mark
        {R"([{"id":"a\ud800","content":{"unknown":{}}}])", false},               // lone surrogate
        {"[{\"id\":\"a\tb\",\"content\":{\"unknown\":{}}}]", false},              // raw tab
        {R"([{"id":"a","x":1.,"content":{"unknown":{}}}])", false},              // "1."
        {withContent(R"({"app":{"_0":{"bundleID":"x","modificationDate":-0,"bookmark":""}}})"), false},
        // Faults, wherever they are: the full reader says what is wrong.
        {"[] x", false},
        {"[]]", false},
        {"[{}", false},
        {R"([{"id":"a","x":tru,"content":{"unknown":{}}}])", false},
        {R"([{"id":"a","x":[1,{"y":nul}],"content":{"unknown":{}}}])", false},
        {withContent(R"({"app":{"_0":{"bundleID":"x","modificationDate":0,"bookmark":"AQI"}}})"), false},
        {withContent(R"({"app":{"_0":{"bundleID":"x","modificationDate":0,"bookmark":"AQ\u00e9="}}})"), false},
        {withContent(R"({"placeholder":{},"unknown":{}})"), false},
        {withContent(R"({"page":{"items":5},"page":{"items":[]}})"), false},
        {fixture("layout-two-kinds.json"), false},
        {fixture("layout-truncated.json"), false},
    };
    // For each text, a tree from the one-pass reader must match the full reader's, and decode as a
    // whole must succeed or fail exactly as the full reader does, with the same message.
    for (const Case& c : cases) {
        const auto quick = LayoutFileCodec::detail::decodeQuickly(c.text);
        const auto full = LayoutFileCodec::detail::decodeThoroughly(c.text);
        EXPECT_EQ(quick.has_value(), c.readInOnePass) << c.text.toStdString();
        if (quick) {
            ASSERT_TRUE(full.ok()) << c.text.toStdString();
            EXPECT_EQ(*quick, full.value()) << c.text.toStdString();
        }
        const auto decoded = LayoutFileCodec::decode(c.text);
        EXPECT_EQ(decoded.ok(), full.ok()) << c.text.toStdString();
        if (!decoded.ok()) {
            EXPECT_EQ(decoded.error().message, full.error().message);
        }
    }
    // A bare view of the bytes has no room past its end to read in place: it is read all the same.
    const QByteArray encoded = LayoutFileCodec::encode(tree);
    // fromRawData wraps encoded's buffer without copying it, so encoded must stay alive during
    // this call.
    const auto fromView = LayoutFileCodec::detail::decodeQuickly(QByteArray::fromRawData(encoded.constData(), encoded.size()));
    ASSERT_TRUE(fromView.has_value());
    EXPECT_EQ(*fromView, tree);
}

TEST(LayoutDump, PrintedBytesAreTheTextInUtf8) {
    const QString loneSurrogate = QString("x") + QChar(0xDC00);
    // The tree holds non-ASCII titles, an emoji, an app with no title and a non-ASCII bundle id, a
    // folder whose id is a lone surrogate, a page nested in a page, a placeholder and an unknown
    // item, so every kind of dump line is printed.
    const RudidiveItem::List roots{
        RudidiveItem::makePage(
            "page-0", QString("Büro 😀"),
            {app("plain"), RudidiveItem::makeApp("id", std::nullopt, {QString("日本"), 0, {}}),
             RudidiveItem::makeFolder(loneSurrogate, std::nullopt, {RudidiveItem::makePage("fp", QString("é"), {})}),
             RudidiveItem::makePage("inner", std::nullopt, {RudidiveItem("gap", std::nullopt,
                                                                          RudidiveItem::Content::placeholder())}),
             RudidiveItem("w", std::nullopt, RudidiveItem::Content::unknown())}),
        RudidiveItem::makePage("page-1", std::nullopt, {}),
    };
    EXPECT_EQ(LayoutDump::dumpUtf8(roots), LayoutDump::dump(roots).toUtf8());
    // An empty root list dumps to no bytes at all.
    EXPECT_TRUE(LayoutDump::dumpUtf8({}).isEmpty());
}
