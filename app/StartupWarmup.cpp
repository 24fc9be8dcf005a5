#include "app/StartupWarmup.h"

#include "platform/core/BuildId.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/IconSet.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/appearance/PictureCache.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDBusConnection>
#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <latch>
#include <memory>
#include <utility>

namespace StartupWarmup {

QStringList mainScreenPictures()
{
    // In the order the main thread asks for them: the drawing thread keeps
    // ahead of it instead of drawing what it has already drawn itself.
    return {
        // The folder panel: its button group and bars.
        QStringLiteral("m_add_camera.png"), QStringLiteral("m_add_search.png"), QStringLiteral("m_add.png"),
        QStringLiteral("icon_sync.png"), QStringLiteral("icon_setup.png"), QStringLiteral("icon_edit.png"),
        QStringLiteral("todo_tab_drag.png"), QStringLiteral("divider_up.png"), QStringLiteral("divider_down.png"),
        // The recent list.
        QStringLiteral("recent_check_normal.png"), QStringLiteral("recent_check_done.png"),
        // The note list: its bars, its loading plate and its header (drawn
        // when the list is made and again for the folder it opens).
        QStringLiteral("bg_list_menu.png"), QStringLiteral("list_btn_add.png"),
        QStringLiteral("list_btn_editfolder.png"), QStringLiteral("list_btn_calendar.png"),
        QStringLiteral("list_btn_calendar_on.png"), QStringLiteral("list_btn_editlist.png"),
        QStringLiteral("popup_msg2.png"), QStringLiteral("folder_allnote.png"),
        // The folder tiles of the shown page.
        QStringLiteral("main_folder_basic.png"), QStringLiteral("main_folder_effect.png"),
        // The folder the list opens: its bar icons, quick-entry bar and header.
        QStringLiteral("icon_view_tile.png"), QStringLiteral("icon_sort_date_e.png"), QStringLiteral("bar_icon_x.png"),
        QStringLiteral("list.png"), QStringLiteral("folder_allnote.png"),
        // Painted in the first frame itself: the Today button's arrow, the
        // tiles' count badge, the list's backdrop.
        QStringLiteral("m_icon_arrow.png"), QStringLiteral("icon_main_num.png"), QStringLiteral("bg_list_middle.png"),
    };
}

QList<Plate> mainScreenPlates()
{
    return {
        {QStringLiteral("m_icon_bg.png"), QSize(134, 139)},
        {QStringLiteral("main_folder_bg.png"), QSize(304, 65)},
    };
}

namespace {

// Set by the early thread when every picture it planned came from the kept copy.
std::atomic<bool> g_picturesFromCopy{false};

// The kept pictures this start plans; true when all were there.
bool adoptKeptPictures()
{
    QHash<QString, QImage> kept;
    for (PictureCache::Picture& p : PictureCache::read(keptPicturesPath(), keptPicturesStamp()))
        kept.insert(p.name, std::move(p.image));
    return !kept.isEmpty() && ImageCatalog::adoptPlanned(kept);
}

} // namespace

QString keptPicturesPath()
{
    return DataHome::caches() + QStringLiteral("/main-screen-pictures");
}

QByteArray keptPicturesStamp()
{
    return BuildId::current() + ' ' + IconSet::signature();
}

void keepMainScreenPictures()
{
    if (g_picturesFromCopy.load())
        return;
    // Settled here, on the main thread: the job may outlive this start's data
    // home (a test's), and must then fail rather than make it again.
    const QString path = keptPicturesPath();
    if (!DataHome::ensureDir(DataHome::caches()))
        return;
    auto* pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(1);
    pool->start([pool, path] {
        QStringList names;
        for (const QString& name : mainScreenPictures())
            names.append(ImageCatalog::baseName(name));
        names.removeDuplicates();
        QList<PictureCache::Picture> pictures;
        for (const QString& base : std::as_const(names))
            pictures.append({base, ImageCatalog::drawFresh(base)});
        PictureCache::write(path, keptPicturesStamp(), pictures);
        pool->deleteLater();
    });
}

Early::Early(std::function<void()> drawMore)
    : thread_([this, drawMore = std::move(drawMore)] {
          // Planned at once: a picture the main thread draws itself before
          // this thread gets to it leaves the plan, whenever that happens.
          ImageCatalog::plan(mainScreenPictures());
          Strings::preload();
          ready_.wait();
          if (cancelled_) {
              ImageCatalog::dropPrepared();
              return;
          }
          g_picturesFromCopy = adoptKeptPictures();
          // The tall plate first: on the main thread its drawing would wait
          // for the toolkit's fill threads, which are still being made then.
          for (const Plate& p : mainScreenPlates()) {
              if (!ImageCatalog::hasArt(p.name))
                  ImageTools::preparePlate(p.size);
          }
          ImageCatalog::drawPlanned();
          // Asked for after the catalog's pictures (when the list opens its folder).
          if (drawMore)
              drawMore();
      })
{
}

Early::~Early()
{
    join();
}

void Early::join()
{
    if (!std::exchange(readySaid_, true)) {
        cancelled_ = true;
        ready_.count_down();
    }
    if (thread_.joinable())
        thread_.join();
}

void Early::applicationReady()
{
    if (std::exchange(readySaid_, true))
        return;
    ready_.count_down();
}

namespace {

// The global pool makes its threads on first need, from the thread asking:
// for the raster engine's first tall fill that is the main thread, which
// then pays for making them. Made here, they wait idle for that fill.
void fillGlobalPool()
{
    QThreadPool* global = QThreadPool::globalInstance();
    const int n = global->maxThreadCount();
    auto met = std::make_shared<std::latch>(n);
    for (int i = 0; i < n; ++i)
        global->start([met] { met->arrive_and_wait(); });   // each holds a thread until all are made
}

} // namespace

void start(std::function<void()> fontsReady)
{
    // Not the global pool: the raster engine hands a tall fill's bands to
    // that one and waits for them, so a warm-up job there holds up the first
    // frame's drawing. The application object waits for this one as it goes.
    auto* pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(3);
    // One thread is started from here and starts the others itself: making a
    // thread costs the main thread a good part of a millisecond.
    pool->start([pool, fontsReady = std::move(fontsReady)] {
        pool->start([fontsReady] {
            if (fontsReady)
                fontsReady();
            FunctionAppearance::warmUpDrawing();
        });
        pool->start([] { FunctionDates::warmUpCaches(); });
        fillGlobalPool();
        // The alarms' desktop notifier asks for it early in the start.
        QDBusConnection::sessionBus();
    });
}

} // namespace StartupWarmup
