// Pictures of the note table in each view mode, portrait and landscape, with
// real-looking items, and the table's own behaviour on them: only visible rows
// measured, a check through the row's button, the hold that starts a drag.

#include "RowsFixture.h"

#include "list/sections/ListSections.h"
#include "list/view/DrawnRowPainter.h"
#include "list/view/NoteTable.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace RowsTest;

namespace {

// Drives a real NoteTable over hand-made notes, either to save pictures of it or to check how it
// measures rows and answers the mouse. For the pictures, picture() paints a small landscape as
// thumbnail, sample() builds the list and shoot() puts it through the section builder, the table
// and a DrawnRowPainter. The other tests set painter, size and content on a table of their own,
// then show it and run the events, because rows are measured once it is shown. The table gets a
// pointer to the caller's list, so the effect of a click can be read there.
QImage picture(int seed)
{
    QImage img(122, 122, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 122);
    sky.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 90, 240));
    sky.setColorAt(1, QColor::fromHsv((seed * 47 + 40) % 360, 120, 160));
    p.fillRect(img.rect(), sky);
    p.setBrush(QColor(255, 240, 200));
    p.setPen(Qt::NoPen);
    // seed * 13 % 60 is worked out before the sum, so x is 30 to 89 and the 14-pixel disc stays
    // inside the picture: seed 7 gives 91 % 60 = 31 and x = 61.
    p.drawEllipse(QPoint(30 + seed * 13 % 60, 35), 14, 14);
    p.setBrush(QColor::fromHsv((seed * 47 + 120) % 360, 140, 110));
    p.drawPolygon(QPolygon({QPoint(0, 122), QPoint(45, 60), QPoint(80, 100), QPoint(122, 50), QPoint(122, 122)}));
    return img;
}

class RowPictures : public RowsFixture {
protected:
    void SetUp() override { items = sample(); }

    // Kinds and states are mixed so that one list has overdue, done, repeating, all-day and
    // undated items together, set against 9 June 2026 as today.
    static QList<Data_Note> sample()
    {
        QList<Data_Note> out;
        auto add = [&](Data_Note n) { out.append(n); };
        Data_Note overdue = todo(QStringLiteral("여권 갱신하기"), seoul(2026, 6, 5, 9));
        overdue.setPriority(3);
        overdue.setAlarm(true);
        add(overdue);
        Data_Note today = todo(QStringLiteral("우유 사기"), seoul(2026, 6, 9, 18));
        today.setAlarm(true);
        today.setSummary(QStringLiteral("저지방 우유 두 팩, 달걀 한 판"));
        add(today);
        Data_Note weekly = todo(QStringLiteral("주간 보고서 제출"), seoul(2026, 6, 12, 17));
        weekly.setRepeatmode(1);
        weekly.setHtml(0x1);
        add(weekly);
        Data_Note tomorrow = todo(QStringLiteral("항공권 예약"), seoul(2026, 6, 10, 0));
        // extraint1 is the all-day flag of a to-do, and folder 3 is the one shoot() supplies a
        // title for.
        tomorrow.setExtraint1(1);
        tomorrow.setFolderidx(3);
        add(tomorrow);
        Data_Note done = todo(QStringLiteral("청구서 보내기"), seoul(2026, 6, 8, 12));
        done.setCheck(true);
        add(done);
        Data_Note progress = todo(QStringLiteral("첼로 연습 — 바흐 무반주 모음곡 1번 전주곡 외우기"), std::nullopt, 1);
        progress.setStatus(5);
        add(progress);
        Data_Note event;
        event.setNoteType(2);
        event.setIdx(-2);
        event.setTitle(QStringLiteral("팀 회의"));
        event.setNodate(0);
        event.setDuedate(seoul(2026, 6, 9, 14));
        // An event has its start in duedate and duedate2 and its end in createdate: here 14:00 to
        // 15:30.
        event.setDuedate2(seoul(2026, 6, 9, 14));
        event.setCreatedate(seoul(2026, 6, 9, 15, 30));
        event.setCalColor(QColor(80, 150, 220));
        add(event);
        Data_Note anniv;
        anniv.setNoteType(3);
        anniv.setIdx(300);
        anniv.setTitle(QStringLiteral("어머니 생신 (음력)"));
        anniv.setNodate(0);
        anniv.setDuedate(seoul(2026, 6, 21, 0));
        anniv.setExtraint1(1);
        anniv.setCreatedate(seoul(2026, 1, 2));
        add(anniv);
        Data_Note photo = note(QStringLiteral("제주도 여행 사진"), QStringLiteral("성산 일출봉에서 본 아침 해. 바람이 많이 불었다."));
        photo.setHtml(0x1);
        photo.setBgidx(2);
        photo.setSettitle(1);
        // The image is set in memory, so the row has one without a file on disk.
        photo.setThumbImage(picture(1));
        add(photo);
        Data_Note recipe = note(QStringLiteral("김치찌개 레시피"),
                                QStringLiteral("돼지고기 200g, 묵은지 반 포기, 두부 한 모, 대파, 고춧가루 한 큰술"));
        recipe.setBgidx(5);
        recipe.setSettitle(1);
        add(recipe);
        Data_Note diary = note(QStringLiteral("비 오는 일요일"), QStringLiteral("하루 종일 책을 읽었다. 창밖으로 빗소리."), 4);
        diary.setCreatedate(seoul(2026, 6, 7, 21));
        diary.setExtraint1(3);
        diary.setExtraint2(2);
        diary.setHtml(0x1);
        diary.setThumbImage(picture(4));
        add(diary);
        Data_Note diary2 = note(QStringLiteral("산책"), QStringLiteral("한강 공원까지 걸었다."), 4);
        // The same day as the diary entry before it, 7 June, but in the morning, so two entries
        // fall on one day.
        diary2.setCreatedate(seoul(2026, 6, 7, 8));
        diary2.setExtraint1(0);
        diary2.setExtraint2(0);
        add(diary2);
        Data_Note map = note(QStringLiteral("회사 근처 맛집"), QStringLiteral("을지로 골목 국수집"));
        map.setHtml(0x10);
        map.setBgidx(9);
        map.setThumbImage(picture(7));
        add(map);
        Data_Note reminder;
        reminder.setNoteType(7);
        reminder.setIdx(-1);
        reminder.setTitle(QStringLiteral("약국 들르기"));
        reminder.setNodate(0);
        reminder.setDuedate(seoul(2026, 6, 11, 19));
        reminder.setExtratext3(QStringLiteral("r1"));
        add(reminder);
        for (int i = 0; i < 8; ++i) {
            Data_Note more = todo(QStringLiteral("할 일 %1").arg(i + 1), seoul(2026, 6, 15 + i, 10));
            more.setPriority(i % 3 == 0 ? 1 : 0);
            add(more);
        }
        return out;
    }

    // Lays out a table in a coloured frame and saves what it shows. A failed save ends shoot()
    // alone, since ASSERT returns from the function it stands in; the calling test goes on to the
    // next picture.
    void shoot(int mode, bool portrait, const QString& name, bool editing = false)
    {
        // A copy, so that whatever the section builder or the table does to it, the next picture
        // starts from the same items. list and sections are declared before frame and so outlive
        // the table that points to them.
        QList<Data_Note> list = items;
        SectionInput in;
        in.viewMode = mode;
        in.folderIdx = 5;
        in.now = Clock::now();
        ListSections sections = SectionBuilder::build(list, in, *gFunction);
        const SectionMode sm = sectionModeFor(mode, 5);
        QWidget frame;
        // The table is 430 wide with 8 pixels of frame on either side, 430 + 16 = 446; the heights
        // are 844 + 16 = 860 and 588 + 16 = 604.
        frame.resize(446, portrait ? 860 : 604);
        frame.setAutoFillBackground(true);
        QPalette pal = frame.palette();
        pal.setColor(QPalette::Window, QColor(196, 186, 170));
        frame.setPalette(pal);
        // The frame is the parent and deletes the table when shoot() returns.
        auto* table = new NoteTable(&frame);
        auto painter = std::make_shared<DrawnRowPainter>();
        DrawnRowPainter::Context c;
        c.editing = editing;
        c.folderIdx = mode == 2 ? 0 : 5;
        c.theDate = Clock::now();
        c.sectionTypes = sections.types;
        c.folderTitles.insert(3, QStringLiteral("여행"));
        painter->setContext(c);
        table->setGeometry(8, 8, 430, portrait ? 844 : 588);
        table->setContent(&list, sm == SectionMode::None ? nullptr : &sections, mode);
        table->setEditing(editing);
        // Modes 0 and 5, tile and photo, let the frame's colour show through and have no
        // separators; the others get a white backdrop with separators.
        table->setBackdrop(mode == 0 || mode == 5 ? NoteTable::Backdrop::Clear : NoteTable::Backdrop::White);
        table->setSeparators(!(mode == 0 || mode == 5));
        table->setRowPainter(painter);
        frame.show();
        if (mode == 0 || mode == 5)
            table->selectRow(IndexPath{0, 1}, 2);
        QCoreApplication::processEvents();
        const QString dir = testOutputDir(QStringLiteral("list"));
        ASSERT_TRUE(frame.grab().save(dir + QLatin1Char('/') + name));
        // Only the rows on screen were measured.
        EXPECT_LE(table->measuredRowCount(), 40);
    }

    QList<Data_Note> items;
};

} // namespace

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST_F(RowPictures, DISABLED_PNG_EachModeInBothOrientations)
{
    // Indexed by view mode, so the order must be that of modes 0 to 5.
    const char* names[] = {"tile", "list", "todo", "diary", "detail", "photo"};
    for (int mode = 0; mode <= 5; ++mode) {
        shoot(mode, true, QStringLiteral("rows_%1_portrait.png").arg(QLatin1String(names[mode])));
        shoot(mode, false, QStringLiteral("rows_%1_landscape.png").arg(QLatin1String(names[mode])));
    }
    shoot(2, true, QStringLiteral("rows_todo_edit.png"), true);
}

TEST_F(RowPictures, ReloadMeasuresOnlyVisibleRows)
{
    QList<Data_Note> many;
    for (int i = 0; i < 20000; ++i)
        many.append(todo(QStringLiteral("할 일 %1").arg(i), seoul(2026, 6, 10, 9) + i * 60));
    NoteTable table;
    auto painter = std::make_shared<DrawnRowPainter>();
    table.setRowPainter(painter);
    table.resize(430, 600);
    table.setContent(&many, nullptr, 2);
    table.reloadData();
    // Setting the content and reloading measure nothing while the table is not shown yet, whatever
    // the length of the list.
    EXPECT_EQ(table.measuredRowCount(), 0);
    table.show();
    QCoreApplication::processEvents();
    const int shown = table.measuredRowCount();
    // A to-do row is at least 50 high, so 600 pixels hold about 12; the bounds leave room for
    // other fonts and some rows beyond the edge.
    EXPECT_GT(shown, 5);
    EXPECT_LT(shown, 30);
    table.scrollToRow(IndexPath{0, 15000}, true);
    // The jump itself may add one measured row at most. The rows around the target are measured
    // when events run, so the limit below is about two screenfuls.
    EXPECT_LT(table.measuredRowCount(), shown + 2);
    QCoreApplication::processEvents();
    EXPECT_LT(table.measuredRowCount(), 2 * shown + 2);
    const QRect r = table.rectForRow({0, 15000});
    // rectForRow counts from the top of the content, so a row scrolled to the top edge has y equal
    // to the offset.
    EXPECT_EQ(r.y(), table.contentOffset());
}

TEST_F(RowPictures, CheckButtonStoresWhatTheCheckChanged)
{
    QList<Data_Note> list{todo(QStringLiteral("대기 중"), seoul(2026, 6, 12, 9)), note(QStringLiteral("메모"))};
    list[0].setStatus(-5);
    NoteTable table;
    table.setRowPainter(std::make_shared<DrawnRowPainter>());
    table.resize(430, 400);
    table.setContent(&list, nullptr, 1);
    table.reloadData();
    table.show();
    QCoreApplication::processEvents();
    QSignalSpy checks(&table, &NoteTable::checkBoxClicked);
    QSignalSpy taps(&table, &NoteTable::rowTapped);
    // A row is 55 high here, so y = 27 is the middle of the first row and 55 + 27 that of the
    // second; x = 25 hits the left button and x = 200 the title.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(25, 27));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(list[0].checked(), 1);
    EXPECT_EQ(list[0].status(), 0);   // the check clears the status
    EXPECT_EQ(taps.size(), 0);        // a button is no tap on the row
    // The left button of a plain note makes it a to-do.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(25, 55 + 27));
    EXPECT_EQ(list[1].notetype(), 1);
    // A tap on the title selects the row.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(200, 27));
    EXPECT_EQ(taps.size(), 1);
}

TEST_F(RowPictures, HoldOnARowStartsADragInsteadOfATap)
{
    QList<Data_Note> list{note(QStringLiteral("붙잡을 메모")), note(QStringLiteral("둘째"))};
    NoteTable table;
    table.setRowPainter(std::make_shared<DrawnRowPainter>());
    table.resize(430, 400);
    table.setContent(&list, nullptr, 1);
    table.reloadData();
    table.show();
    QCoreApplication::processEvents();
    QSignalSpy drags(&table, &NoteTable::dragCell);
    QSignalSpy taps(&table, &NoteTable::rowTapped);
    // Held, then moved: the drag starts where the press was.
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, QPoint(200, 80));
    // qWait keeps the event loop running, so the table can notice the hold during the 300 ms; a
    // plain sleep would block it.
    QTest::qWait(300);
    EXPECT_EQ(drags.size(), 0);   // not before the pointer moves
    QTest::mouseMove(table.viewport(), QPoint(230, 120));
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, QPoint(230, 120));
    // Three signals make one drag: phase 1 at the press point, phase 2 at the moved point, phase 0
    // at the end. y = 80 lies in the second row, 55 to 110, so the note sent along is list[1].
    ASSERT_EQ(drags.size(), 3);
    EXPECT_EQ(drags.at(0).at(0).toInt(), 1);
    EXPECT_EQ(drags.at(0).at(1).toPointF(), QPointF(200, 80));   // in table coordinates
    EXPECT_EQ(drags.at(1).at(0).toInt(), 2);
    EXPECT_EQ(drags.at(1).at(1).toPointF(), QPointF(230, 120));
    EXPECT_EQ(drags.at(2).at(0).toInt(), 0);
    EXPECT_EQ(drags.at(0).at(2).value<Data_Note>().title(), list[1].title());
    EXPECT_EQ(taps.size(), 0);
    // Held still and released: no drag, and still no tap.
    drags.clear();
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, QPoint(200, 80));
    QTest::qWait(300);
    // Two pixels across and one down must not count as a move, even after a full hold.
    QTest::mouseMove(table.viewport(), QPoint(202, 81));   // a hand's tremor
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, QPoint(202, 81));
    // Signals of other phases are allowed here; a start, phase 1, is not.
    for (const QList<QVariant>& d : drags)
        EXPECT_NE(d.at(0).toInt(), 1);
    EXPECT_EQ(taps.size(), 0);
}

TEST_F(RowPictures, MissingPictureShowsTheKindMarkAndIsNotRetried)
{
    TempHome home;
    QList<Data_Note> list{note(QStringLiteral("사진 없음"))};
    // html says there is a picture, but the index leads to no note that could name one, so the row
    // has to fall back to the mark of its kind.
    list[0].setHtml(0x1);
    list[0].setIdx(424242);   // no such note: no attachment column
    NoteTable table;
    table.setRowPainter(std::make_shared<DrawnRowPainter>());
    table.resize(430, 400);
    table.setContent(&list, nullptr, 4);
    table.reloadData();
    table.show();
    QCoreApplication::processEvents();
    // The image arrives later, so this waits up to 3 s with events running. After that
    // isMakingThumb must be false, which shows that the request was closed although no picture was
    // found.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list[0].thumbImage().isNull(); }, 3000));
    EXPECT_FALSE(list[0].isMakingThumb());
    EXPECT_FALSE(list[0].thumbImage().isNull());
}
