// Drive's answers read straight from their bytes: wherever the quick reader
// gives a value, the parsed document must give the same one, and it must
// give up on everything the parsed document refuses. Real answers, crafted
// edge cases, and random mutations of the real answers.

#include "drive/model/DriveAnswerReader.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The service's answers as it writes them (pretty-printed, unknown fields
// and all), cut to a few items.
const char kFile[] = R"({
 "kind": "drive#file",
 "id": "1AbCdEfGhIjKlMnOpQrStUvWxYz",
 "etag": "\"MTY4OTg1\"",
 "selfLink": "https://www.googleapis.com/drive/v2/files/1AbCdEfGhIjKlMnOpQrStUvWxYz",
 "alternateLink": "https://docs.google.com/document/d/1AbCdEfGhIjKlMnOpQrStUvWxYz/edit?usp=drivesdk",
 "title": "Shopping \u00e9t\u00e9 \ud83d\ude00 caf\u00e9 — Übersicht \"quoted\" back\\slash\ttab",
 "description": "",
 "mimeType": "application/vnd.google-apps.document",
 "labels": {"starred": false, "hidden": false, "trashed": true, "restricted": false, "viewed": true},
 "createdDate": "2026-12-01T08:00:00.000Z",
 "modifiedDate": "2026-12-13T06:48:10.123Z",
 "modifiedByMeDate": "2026-12-13T06:48:10.123Z",
 "lastViewedByMeDate": "2026-12-13T06:50:00Z",
 "version": "12345",
 "parents": [
  {"kind": "drive#parentReference", "id": "0FolderA", "isRoot": false},
  {"kind": "drive#parentReference", "id": "", "isRoot": true},
  {"kind": "drive#parentReference", "id": "0FolderB/\u2603", "isRoot": false}
 ],
 "exportLinks": {
  "application/vnd.oasis.opendocument.text": "https://docs.google.com/feeds/download/documents/export/Export?id=1Ab&exportFormat=odt",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document": "https://docs.google.com/feeds/download/documents/export/Export?id=1Ab&exportFormat=docx",
  "text/plain": "https://docs.google.com/feeds/download/documents/export/Export?id=1Ab&exportFormat=txt"
 },
 "userPermission": {"kind": "drive#permission", "role": "owner", "type": "user"},
 "quotaBytesUsed": "0",
 "ownerNames": ["Someone"],
 "owners": [{"displayName": "Someone", "isAuthenticatedUser": true, "picture": null}],
 "editable": true,
 "copyable": true,
 "shared": false,
 "spaces": ["drive"],
 "thumbnailVersion": 0,
 "appDataContents": false
})";

// The compact form: adjacent literals join into one line with no white space between tokens. The
// file size is a number inside a string, and the skipped imageMediaMetadata holds a fraction and a
// negative number (0.5, -1.25) that the reader must still step over correctly.
const char kPicture[] = R"({"kind":"drive#file","id":"pic-1","title":"pic10.jpg","mimeType":"image/jpeg",)"
                        R"("labels":{"trashed":false},"modifiedDate":"2026-12-13T06:48:10Z","parents":[{"id":"f1"}],)"
                        R"("downloadUrl":"https://doc-0.googleusercontent.com/download/pic-1?e=download",)"
                        R"("fileSize":"123456","imageMediaMetadata":{"width":64,"height":48,"rotation":0.5,"aperture":-1.25}})";

// The third item has no labels, dates or parents, so both readers must leave those fields at the
// same defaults. Its fileSize is a bare 42, where kPicture has a string: both spellings have to be
// read.
const char kList[] = R"({
 "kind": "drive#fileList",
 "etag": "\"x\"",
 "nextPageToken": "EAIaBgoEbm90ZQ",
 "incompleteSearch": false,
 "items": [
  {"kind":"drive#file","id":"a","title":"Velvet Quilo","mimeType":"application/vnd.google-apps.folder","labels":{"trashed":false},"modifiedDate":"2026-12-13T06:48:10.000Z","parents":[{"id":"root","isRoot":true}]},
  {"kind":"drive#file","id":"b","title":"[Sync Off] Ideas","mimeType":"application/vnd.google-apps.folder","labels":{"trashed":false},"modifiedDate":"2026-12-12T01:02:03.004Z","parents":[]},
  {"id":"c","title":"日本語のノート","fileSize":42}
 ]
})";

// Three shapes of a change: the first with everything, the second with no file and its id as a
// bare number (4701 beside the quoted "4700"), the third with a file but no modificationDate.
const char kChanges[] = R"({"kind":"drive#changeList","largestChangeId":"4711","nextPageToken":"p1000",)"
                        R"("items":[{"kind":"drive#change","id":"4700","fileId":"a","deleted":false,)"
                        R"("modificationDate":"2026-12-13T06:48:10.123Z","file":{"id":"a","title":"A","labels":{"trashed":false},)"
                        R"("modifiedDate":"2026-12-13T06:48:10.123Z","parents":[{"id":"root"}]}},)"
                        R"({"kind":"drive#change","id":4701,"fileId":"gone","deleted":true},)"
                        R"({"id":"4702","fileId":"b","deleted":false,"file":{"id":"b","title":"B","labels":{"trashed":true}}}]})";

// No nextPageToken at all and an empty array: a list without content is still an answer to take
// on, not a reason to give up.
const char kEmptyChanges[] = "{\"kind\":\"drive#changeList\",\"largestChangeId\":\"0\",\"items\":[]}";

// EXPECT rather than ASSERT on every field, so one difference doesn't hide the next. A field added
// to DriveFile has to be added here too, or the two readings could part on it unnoticed.
void expectSameFile(const DriveFile& a, const DriveFile& b, const std::string& where)
{
    EXPECT_EQ(a.id, b.id) << where;
    EXPECT_EQ(a.title, b.title) << where;
    EXPECT_EQ(a.description, b.description) << where;
    // QString's == holds a null and an empty string equal, so the line above can't tell
    // "description": "" from a missing description. This one does.
    EXPECT_EQ(a.description.isNull(), b.description.isNull()) << where;
    EXPECT_EQ(a.mimeType, b.mimeType) << where;
    EXPECT_EQ(a.trashed, b.trashed) << where;
    EXPECT_EQ(a.modifiedDate, b.modifiedDate) << where;
    EXPECT_EQ(a.modifiedDate.isValid(), b.modifiedDate.isValid()) << where;
    EXPECT_EQ(a.lastViewedByMeDate, b.lastViewedByMeDate) << where;
    EXPECT_EQ(a.parents, b.parents) << where;
    EXPECT_EQ(a.downloadUrl, b.downloadUrl) << where;
    EXPECT_EQ(a.exportLinks, b.exportLinks) << where;
    EXPECT_EQ(a.fileSize, b.fileSize) << where;
}

void expectSame(const DriveFileList& a, const DriveFileList& b, const std::string& where)
{
    EXPECT_EQ(a.nextPageToken, b.nextPageToken) << where;
    // The sizes must match before the loop, which indexes b with a's range. ASSERT returns from
    // this helper only; the caller goes on and sees the failure through gtest's state.
    ASSERT_EQ(a.items.size(), b.items.size()) << where;
    for (qsizetype i = 0; i < a.items.size(); ++i)
        expectSameFile(a.items[i], b.items[i], where);
}

// The embedded file is compared for changes without one as well: both sides then hold whatever an
// untouched DriveFile holds, and that has to agree too.
void expectSame(const DriveChangeList& a, const DriveChangeList& b, const std::string& where)
{
    EXPECT_EQ(a.nextPageToken, b.nextPageToken) << where;
    EXPECT_EQ(a.largestChangeId, b.largestChangeId) << where;
    ASSERT_EQ(a.items.size(), b.items.size()) << where;
    for (qsizetype i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].id, b.items[i].id) << where;
        EXPECT_EQ(a.items[i].fileId, b.items[i].fileId) << where;
        EXPECT_EQ(a.items[i].deleted, b.items[i].deleted) << where;
        EXPECT_EQ(a.items[i].modificationDate, b.items[i].modificationDate) << where;
        expectSameFile(a.items[i].file, b.items[i].file, where);
    }
}

// Gives a single file the same name as the two lists, so that agrees() can call expectSame for
// whichever of the three types it is made for.
void expectSame(const DriveFile& a, const DriveFile& b, const std::string& where)
{
    expectSameFile(a, b, where);
}

// The parsed document's reading, as the client did before.
template <class T>
std::optional<T> documentReading(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Valid JSON is not enough: an array such as [{"id":"a"}] parses without an error but is no
    // answer, so it counts as refused, as a syntax error does.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return T::fromJson(doc.object());
}

// True when the quick reader took the bytes on (and then agreed).
template <class T>
bool agrees(std::optional<T> (*quick)(QByteArrayView), const QByteArray& json)
{
    // The start of the answer goes into each failure message; left() gives the whole of it when it
    // is shorter than 300 bytes.
    const std::string where = json.left(300).toStdString();
    const std::optional<T> fast = quick(json);
    // False means only that the quick reader gave up, which is allowed. A disagreement is reported
    // through the EXPECTs while the result stays true, so a caller that cares about both must look
    // at the return value and at the test's failures.
    if (!fast)
        return false;
    const std::optional<T> slow = documentReading<T>(json);
    // ASSERT can't be used in a function that returns a value, so the check is an EXPECT and the
    // if below keeps an empty optional from being dereferenced.
    EXPECT_TRUE(slow.has_value()) << "taken on, but not JSON to the document: " << where;
    if (slow)
        expectSame(*fast, *slow, where);
    return true;
}

bool agreesAny(const QByteArray& json)
{
    // Each reader runs before the results are joined. With the calls written straight into the ||
    // chain, the first success would leave the others untried on these bytes.
    const bool a = agrees<DriveFile>(&readDriveFileAnswer, json);
    const bool b = agrees<DriveFileList>(&readDriveFileListAnswer, json);
    const bool c = agrees<DriveChangeList>(&readDriveChangeListAnswer, json);
    return a || b || c;
}

TEST(DriveAnswerReader, ReadsRealAnswersAsTheDocumentDoes)
{
    EXPECT_TRUE(agrees<DriveFile>(&readDriveFileAnswer, kFile));
    EXPECT_TRUE(agrees<DriveFile>(&readDriveFileAnswer, kPicture));
    EXPECT_TRUE(agrees<DriveFileList>(&readDriveFileListAnswer, kList));
    EXPECT_TRUE(agrees<DriveChangeList>(&readDriveChangeListAnswer, kChanges));
    EXPECT_TRUE(agrees<DriveChangeList>(&readDriveChangeListAnswer, kEmptyChanges));
    // The values themselves, where a shared mistake would hide.
    const DriveFile f = *readDriveFileAnswer(kFile);
    EXPECT_EQ(f.title, QString::fromUtf8("Shopping été 😀 café — Übersicht \"quoted\" back\\slash\ttab"));
    EXPECT_TRUE(f.trashed);
    // The answer has "description": "", which is empty but present, and so must not be null.
    EXPECT_FALSE(f.description.isNull());
    EXPECT_EQ(f.parents, (QStringList{QStringLiteral("0FolderA"), QString::fromUtf8("0FolderB/☃")}));
    EXPECT_EQ(f.exportLinks.size(), 3);
    EXPECT_EQ(f.modifiedDate, QDateTime(QDate(2026, 12, 13), QTime(6, 48, 10, 123), Qt::UTC));
    EXPECT_EQ(readDriveFileAnswer(kPicture)->fileSize, 123456);
    const DriveChangeList changes = *readDriveChangeListAnswer(kChanges);
    EXPECT_EQ(changes.largestChangeId, 4711);
    ASSERT_EQ(changes.items.size(), 3);
    // This id is written without quotes in the answer, unlike the ones around it.
    EXPECT_EQ(changes.items[1].id, 4701);
    EXPECT_TRUE(changes.items[1].deleted);
    // The change for "gone" has no "file" field, and the reading must show that as a null file.
    EXPECT_TRUE(changes.items[1].file.isNull());
    // The change's own time, apart from its file's.
    EXPECT_EQ(changes.items[0].modificationDate, QDateTime(QDate(2026, 12, 13), QTime(6, 48, 10, 123), Qt::UTC));
    // The third change has a file but no time of its own, so the date stays invalid and isn't
    // filled from elsewhere.
    EXPECT_FALSE(changes.items[2].modificationDate.isValid());
}

// Each case: the bytes and whether the quick reader of a file takes them on. Those it
// leaves go to the document, so only those it takes must agree.
TEST(DriveAnswerReader, EdgeCasesAgreeOrAreLeftToTheDocument)
{
    // Fields the reader doesn't know, like "x", are skipped but not unchecked: {"x":01} is refused
    // though nobody reads x. Cases that need exact bytes use ordinary literals with \x escapes,
    // since a raw literal would keep the backslash as text.
    const struct {
        const char* json;
        bool taken;
    } cases[] = {
        {R"({"id":"a","title":"x","title":"y"})", true},               // the last one counts
        {R"({"id":"a","labels":{"trashed":true},"labels":{}})", true},
        {R"({"id":"a","parents":[{"id":"p"}],"parents":[]})", true},
        {R"({"id":"a","exportLinks":{"t":"1","t":"2"}})", true},
        {R"({"id":"a","fileSize":"9007199254740"})", true},
        {R"({"id":"a","fileSize":-12})", true},
        {R"({"id":"a","x":[1,-0,0.5,true,false,null,{"y":[[]]},"\u0000\/"]})", true},
        {R"({"title":"\ud83d\ude00\u00e9\u20AC"})", true},
        {"{\"title\":\"\xef\xbf\xbe\"}", true},                      // a noncharacter, kept
        {"{\"title\":\"\x7f\"}", true},
        {" \r\n\t{ \"id\" : \"a\" } \n", true},
        {R"({"":"","id":"a"})", true},
        {"{\"id\":\"a\",\"caf\xc3\xa9\":1}", true},
        // Left to the document: lenient forms it accepts, and errors.
        {R"({"title":"\ud800"})", false},                              // lone surrogates
        {R"({"title":"\udc00x"})", false},
        {R"({"title":"\ud800\u0041"})", false},
        {"{\"title\":\"a\x01\"}", false},                             // a raw control character
        {R"({"title":"\a"})", false},                                  // an unknown escape
        {R"({"t\u0069tle":"x"})", false},                              // an escaped key
        {"\xef\xbb\xbf{\"id\":\"a\"}", false},                        // a byte order mark
        {R"({"x":1.})", false},
        {R"({"x":.5})", false},
        {R"({"x":01})", false},
        {R"({"x":1e400})", false},
        {R"({"x":1E5})", false},
        {R"({"x":-})", false},
        {R"({"x":123456789012345678901})", false},
        {R"({"fileSize":"")", false},
        {R"({"fileSize":" 5"})", false},
        {R"({"fileSize":"+5"})", false},
        {R"({"fileSize":"0123"})", false},
        {R"({"fileSize":null})", false},
        {R"({"fileSize":1.5})", false},
        {R"({"fileSize":"1234567890123456"})", false},
        {R"({"title":5})", false},                                     // unexpected types
        {R"({"labels":{"trashed":"true"}})", false},
        {R"({"parents":{"id":"p"}})", false},
        {R"({"parents":["p"]})", false},
        {R"({"exportLinks":{"t":1}})", false},
        {"{\"title\":\"\xc0\x80\"}", false},                          // overlong
        {"{\"title\":\"\xed\xa0\x80\"}", false},                      // an encoded surrogate
        {"{\"title\":\"\xf4\x90\x80\x80\"}", false},                  // above U+10FFFF
        {"{\"title\":\"\xc3\"}", false},                              // cut
        {R"({"id":"a"}x)", false},
        {R"({"id":"a"},)", false},
        {R"({"id":"a",})", false},
        {R"({,})", false},
        {R"({"id" "a"})", false},
        {R"({"x":[1,]})", false},
        {R"({"x":tru})", false},
        {R"({"id":"a")", false},
        {R"({"id":"a)", false},
        {R"([{"id":"a"}])", false},
        {R"("id")", false},
        {"", false},
        {"{", false},
        {"null", false},
        {R"({"x":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})", false},   // deep
    };
    for (const auto& c : cases) {
        const QByteArray json(c.json);
        EXPECT_EQ(agrees<DriveFile>(&readDriveFileAnswer, json), c.taken) << c.json;
    }
    // The lists' own fields, which the file reader skips.
    const struct {
        // Only a case that both list readers take counts as taken. One marked false may still be
        // readable to one of them, as a reader can skip a field that the other has to understand.
        const char* json;
        bool taken;
    } lists[] = {
        {R"({"items":[{"id":"7","file":{}}],"items":[]})", true},
        {R"({"items":{}})", false},
        {R"({"items":[1]})", false},
        {R"({"items":[],"nextPageToken":null})", false},
        {R"({"items":[{"id":"7","file":null}]})", false},
        {R"({"items":[{"id":"7","deleted":1}]})", false},
        {R"({"items":[{"id":"7"}],"largestChangeId":"x"})", false},
    };
    for (const auto& c : lists) {
        const QByteArray json(c.json);
        // Both calls are made before the && below, so the change list is compared even when the
        // file list reader gives up.
        const bool files = agrees<DriveFileList>(&readDriveFileListAnswer, json);
        const bool changes = agrees<DriveChangeList>(&readDriveChangeListAnswer, json);
        EXPECT_EQ(files && changes, c.taken) << c.json;
    }
}

// Random damage to real answers: no crash, and never a value where the
// document would not give the same one.
TEST(DriveAnswerReader, MutatedAnswersNeverDisagree)
{
    const QByteArray seeds[] = {kFile, kPicture, kList, kChanges, kEmptyChanges};
    // Bytes likely to matter to a JSON or UTF-8 reader: structure, digits, controls, lead and
    // continuation bytes, and the letters of escapes and literals. The string is split after \xff
    // because a hex escape runs on through hex digits and would swallow the "ab" that follows.
    const char interesting[] = "{}[]\",:\\u0123456789.eE-+ \n\t\x01\x7f\x80\xbf\xc3\xe2\xed\xf0\xf4\xff" "abtrnfl";
    // A fixed seed gives the same damage on each run, so the round named in a failure can be
    // reached again.
    QRandomGenerator random(57);
    // Counts the rounds where at least one reader took the bytes. Without it the test would also
    // pass with a reader that refuses everything, since that one never disagrees.
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        // The seeds take turns: round 7 damages seeds[7 % 5], the list of files. Editing the copy
        // leaves the seed as it is.
        QByteArray json = seeds[round % std::size(seeds)];
        // One to three edits, so that many answers stay close enough to valid JSON to get deep
        // into the readers.
        const int edits = 1 + int(random.bounded(3));
        // bounded() needs a range of at least one, hence the check that there are bytes left.
        for (int e = 0; e < edits && !json.isEmpty(); ++e) {
            const qsizetype at = random.bounded(json.size());
            switch (random.bounded(4)) {
            case 0:
                // The - 1 leaves out the literal's closing NUL.
                json[at] = interesting[random.bounded(int(sizeof interesting - 1))];
                break;
            case 1:
                json.remove(at, 1 + random.bounded(4));
                break;
            case 2:
                json.insert(at, interesting[random.bounded(int(sizeof interesting - 1))]);
                break;
            default:
                // Repeats up to 11 bytes from a random place, cut short at the end of the answer.
                // This can double quotes, brackets or parts of keys; a length of 0 leaves the
                // answer unchanged.
                json.insert(at, json.mid(random.bounded(json.size()), random.bounded(12)));
                break;
            }
        }
        taken += agreesAny(json);
        // Stops at the first bad round, as the later ones would only bury its message. The failure
        // may come from any helper, so the test's state is asked and not a return value.
        if (::testing::Test::HasFailure())
            FAIL() << "at round " << round;
    }
    // Damage to skipped fields leaves answers readable: the quick path
    // stays in use on some of them.
    EXPECT_GT(taken, 1000);
}

} // namespace
