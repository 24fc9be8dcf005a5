// The window closed while the store's writer is busy (a sync's or a
// restore's write) and a save of the open note still waits behind it: what
// the user typed before that save and after it is stored, in that order, as
// the next start shows.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "platform/ui/InterfaceWindow.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"
#include "toolkit/controls/DrawnButton.h"

#include <QCloseEvent>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTextEdit>
#include <QWindow>

namespace {

const QString kText = QStringLiteral("Trip\nbook the ferry\n");

class CloseWhileSaving : public AppFixture {};

} // namespace

TEST_F(CloseWhileSaving, TextTypedAfterAWaitingSaveIsStoredByTheClose)
{
    Data_Note note = typedItem(0, QStringLiteral("Trip"));
    ASSERT_TRUE(openStored(note, kText));
    const int idx = note.idx();

    // The writer busy with other work until released.
    QSemaphore entered, released;
    StoreWriter::shared().submit<bool>(nullptr, [&entered, &released](DBAccess&) {
        entered.release();
        released.acquire();
        return true;
    });
    const auto release = qScopeGuard([&released] { released.release(); });
    ASSERT_TRUE(entered.tryAcquire(1, kEventuallyMs));

    ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QStringLiteral(" one")));
    tap(editor()->doneButton());
    ASSERT_TRUE(editor()->isSaving()) << "the save waits behind the busy writer";
    ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QStringLiteral(" two")));

    // The close button: the window system's close event.
    QCoreApplication::postEvent(top()->windowHandle(), new QCloseEvent);
    ASSERT_EVENTUALLY(!app->mainWindow()->isVisible());

    // The writer goes on as the run ends; the store closes with the end.
    released.release();
    ASSERT_NO_FATAL_FAILURE(startAgain());

    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), QStringLiteral("Trip one two\nbook the ferry\n"));
    ASSERT_TRUE(openFromList(idx));
    auto* body = qobject_cast<QTextEdit*>(editor()->body()->widget());
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->toPlainText().startsWith(QStringLiteral("Trip one two\n"))) << body->toPlainText().toStdString();
    shot(QStringLiteral("close-while-saving-next-start"));
}
