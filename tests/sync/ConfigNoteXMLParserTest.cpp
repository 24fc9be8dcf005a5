// Reading the folder-settings document.
#include "sync/ConfigNoteXMLParser.h"
#include "sync/FolderSettingsDocument.h"

#include <gtest/gtest.h>

namespace {

// Opens the elements that kTail closes, so entries go between the two. Its version 1 is the one
// whose items are read; the test of a newer version writes its own opening.
const QString kHead = QStringLiteral("<velvetquilo><evernote><configversion>1</configversion><folder>");
const QString kTail = QStringLiteral("</folder></evernote></velvetquilo>");

// An entry as written without escaping: title and id as they are.
QString rawItem(const QString& title, const QString& id, int icon = 3)
{
    // Icon, theme, order and font get 3, 4, 5 and 6, so a reader that swaps two of them fails.
    // Title and id are filled in one pass and the icon in a second, so a title must not hold a
    // marker such as %1: the icon would land there.
    return QStringLiteral("<New>YES</New><folderitem><title>%1</title><notebookid>%2</notebookid><iconidx>%3</iconidx>"
                          "<defaultnotethemeidx>4</defaultnotethemeidx><orderidx>5</orderidx><fontidx>6</fontidx>"
                          "<fontsize>18</fontsize><listviewmode>1</listviewmode><sortby>2</sortby>"
                          "<sortbyAsce>1</sortbyAsce><lock>1</lock><defaultnotetype>1</defaultnotetype>"
                          "<defaultnotethemetype>2</defaultnotethemetype><foldercolor>7</foldercolor>"
                          "<filter>4369</filter><dosync>0</dosync></folderitem>\r\n\r\n")
        .arg(title, id)
        .arg(icon);
}

// Keeps the order of the parsed list, so comparing the result checks sequence and count as well as
// the texts.
QStringList titles(const ConfigNoteXMLParser& p)
{
    QStringList out;
    for (const Data_Folder& f : p.folderItemList)
        out << f.title();
    return out;
}

TEST(ConfigNoteXMLParser, ReadsEveryField)
{
    ConfigNoteXMLParser p;
    ASSERT_TRUE(p.parse(kHead + rawItem(QStringLiteral("Work"), QStringLiteral("NB-1")) + kTail));
    ASSERT_EQ(p.folderItemList.size(), 1);
    const Data_Folder& f = p.folderItemList.first();
    EXPECT_EQ(f.title(), QStringLiteral("Work"));
    EXPECT_EQ(f.notebookguid(), QStringLiteral("NB-1"));
    // The document carries no local row number, so a parsed folder has -1 until it is matched with
    // or stored as a row.
    EXPECT_EQ(f.idx(), -1);
    EXPECT_EQ(f.iconidx(), 3);
    // Several elements go by another name in Data_Folder: defaultnotethemeidx is read into bgidx,
    // sortby into listorder, sortbyAsce into listorder2, defaultnotetype into type, and
    // foldercolor into themeidx.
    EXPECT_EQ(f.bgidx(), 4);
    EXPECT_EQ(f.orderidx(), 5);
    EXPECT_EQ(f.fontidx(), 6);
    EXPECT_EQ(f.fontsize(), 18);
    EXPECT_EQ(f.listviewmode(), 1);
    EXPECT_EQ(f.listorder(), 2);
    EXPECT_EQ(f.listorder2(), 1);
    EXPECT_TRUE(f.lock());
    EXPECT_EQ(f.type(), 1);
    EXPECT_EQ(f.themetype(), 2);
    EXPECT_EQ(f.themeidx(), 7);
    EXPECT_EQ(f.filter(), 4369);
    EXPECT_FALSE(f.sync());
    EXPECT_EQ(p.errorCode, 0);
}

TEST(ConfigNoteXMLParser, WrittenUnescapedIsStillRead)
{
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {"R&D", "R&D"},
        {"Tom & Jerry", "Tom & Jerry"},
        {"a<b", "a<b"},
        {"x > y", "x > y"},
        {"&amp;", "&"},            // a reference stays a reference
        {"&#54620;", "\uD55C"},
        {"&nbsp;", "&nbsp;"},      // no DTD declares it: a literal
        {"\uD55C\uAD6D\uC5B4 &", "\uD55C\uAD6D\uC5B4 &"},
    };
    // All cases share one document, so a repair that goes wrong in one entry also shows in the
    // entries after it.
    QString doc = kHead;
    for (const auto& c : cases)
        doc += rawItem(c.title, QStringLiteral("id-") + c.title);
    doc += kTail;
    ConfigNoteXMLParser p;
    ASSERT_TRUE(p.parse(doc));
    QStringList expected;
    for (const auto& c : cases)
        expected << c.expected;
    EXPECT_EQ(titles(p), expected);
    // The ids hold the same raw characters behind "id-", and the third case shows that notebookid
    // is repaired as title is.
    EXPECT_EQ(p.folderItemList[2].notebookguid(), QStringLiteral("id-a<b"));
}

TEST(ConfigNoteXMLParser, EscapedDocumentsAreLeftAsTheyAre)
{
    Data_Folder f;
    f.setTitle(QStringLiteral("R&D <2026> \"q\""));
    const QString doc = FolderSettingsDocument::head() + FolderSettingsDocument::newEntry(f, QStringLiteral("a&b"))
                        + FolderSettingsDocument::tail();
    // The repair must not touch what is already escaped. If it escaped "R&amp;D" again, the title
    // would come back as "R&amp;D" instead of "R&D".
    EXPECT_EQ(ConfigNoteXMLParser::repairUnescaped(doc), doc);
    EXPECT_TRUE(doc.contains(QStringLiteral("<title>R&amp;D &lt;2026&gt; &quot;q&quot;</title>")));
    ConfigNoteXMLParser p;
    ASSERT_TRUE(p.parse(doc));
    ASSERT_EQ(p.folderItemList.size(), 1);
    EXPECT_EQ(p.folderItemList[0].title(), f.title());
    EXPECT_EQ(p.folderItemList[0].notebookguid(), QStringLiteral("a&b"));
}

// The title shows each cleaning step: the line break vanishes, the tab becomes a space, the inner
// element leaves nothing, and the control character and zero-width space are dropped, which gives
// "onetwo threex". The icon number is read up to the first non-digit, so "  12abc" gives 12.
TEST(ConfigNoteXMLParser, TitlesAreCleanedAndNamesIgnoreCase)
{
    ConfigNoteXMLParser p;
    const QString doc = QStringLiteral(
        "<VelvetQuilo><Evernote><ConfigVersion>1</ConfigVersion><FOLDER><New>YES</New><FolderItem>"
        "<Title>one\r\ntwo\tthree<br/>\u0003\u200Bx</Title><NotebookId>n-1</NotebookId><ICONIDX>  12abc</ICONIDX>"
        "<lock>2</lock><dosync>1</dosync><unknown>5</unknown><fontsize></fontsize>"
        "</FolderItem></FOLDER></Evernote></VelvetQuilo>");
    ASSERT_TRUE(p.parse(doc));
    ASSERT_EQ(p.folderItemList.size(), 1);
    const Data_Folder& f = p.folderItemList[0];
    EXPECT_EQ(f.title(), QStringLiteral("onetwo threex"));
    EXPECT_EQ(f.notebookguid(), QStringLiteral("n-1"));
    EXPECT_EQ(f.iconidx(), 12);
    EXPECT_FALSE(f.lock());      // only 1 locks
    EXPECT_TRUE(f.sync());
    EXPECT_EQ(f.fontsize(), 16);   // no text: the default
    // The document has no filter element, so this is the default, and the unknown element before
    // it did no harm.
    EXPECT_EQ(f.filter(), 4369);
}

TEST(ConfigNoteXMLParser, NewerVersionGivesNoItems)
{
    ConfigNoteXMLParser p;
    const QString doc = QStringLiteral("<velvetquilo><evernote><configversion>2</configversion><folder>")
                        + rawItem(QStringLiteral("Work"), QStringLiteral("NB-1")) + kTail;
    // A newer version is no parse failure: the result is true and only errorCode tells it from a
    // document without folders. A caller that looks at the result alone would take the empty list
    // for the real settings.
    EXPECT_TRUE(p.parse(doc));
    EXPECT_EQ(p.errorCode, 1);
    EXPECT_TRUE(p.folderItemList.isEmpty());
}

TEST(ConfigNoteXMLParser, MalformedTextKeepsTheItemsBeforeIt)
{
    ConfigNoteXMLParser p;
    const QString doc = kHead + rawItem(QStringLiteral("A"), QStringLiteral("1")) + rawItem(QStringLiteral("B"), QStringLiteral("2"))
                        + QStringLiteral("<New>YES</New><folderitem><title>C</title><iconidx>3</folderitem>")
                        + rawItem(QStringLiteral("D"), QStringLiteral("4")) + kTail;
    // The third entry closes folderitem while iconidx is open. Reading stops there, so D is lost
    // although its own text is well formed, while A and B stay in the list despite the false
    // result.
    EXPECT_FALSE(p.parse(doc));
    EXPECT_EQ(titles(p), (QStringList{"A", "B"}));
    ConfigNoteXMLParser truncated;
    const QString whole = kHead + rawItem(QStringLiteral("A"), QStringLiteral("1")) + rawItem(QStringLiteral("B"), QStringLiteral("2")) + kTail;
    // Twenty characters from the title of B end inside the opening notebookid tag. B has a
    // complete title by then but is still left out, because its folderitem never closes.
    EXPECT_FALSE(truncated.parse(whole.left(whole.indexOf(QStringLiteral("<title>B")) + 20)));
    EXPECT_EQ(titles(truncated), QStringList{"A"});
    ConfigNoteXMLParser garbage;
    EXPECT_FALSE(garbage.parse(QByteArray("\x01\xff not xml at all")));
    EXPECT_TRUE(garbage.folderItemList.isEmpty());
}

TEST(ConfigNoteXMLParser, NoDtdIsTaken)
{
    ConfigNoteXMLParser p;
    // Expanded, b would be four times the ten letters of a, 40 characters. The test wants the
    // whole document refused, not just the entity left unexpanded, so not even an entry without a
    // title may appear.
    const QString doc = QStringLiteral("<!DOCTYPE velvetquilo [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>")
                        + kHead + rawItem(QStringLiteral("&b;"), QStringLiteral("1")) + kTail;
    EXPECT_FALSE(p.parse(doc));
    EXPECT_TRUE(p.folderItemList.isEmpty());
}

} // namespace
