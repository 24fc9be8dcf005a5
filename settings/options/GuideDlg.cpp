/*
 * Shows a built-in page in a text browser and decides itself where each clicked link goes. Web and
 * mail links leave the app, resource and relative links load in the same browser, and links of
 * other schemes are ignored.
 */
#include "settings/options/GuideDlg.h"

#include "settings/options/AboutLinks.h"
#include "settings/options/OptionHooks.h"

#include <QFile>
#include <QResizeEvent>
#include <QTextBrowser>

QUrl GuideDlg::localPage(const QUrl& page)
{
    const AboutValues v = AboutValues::load();
    if (page.scheme() == QLatin1String("qrc"))
        return page;
    // "/en/licences.html" gives "licences.html" and so the licence page; an empty path falls
    // through to the help page.
    const QString last = page.path().section(QLatin1Char('/'), -1);
    if (last.startsWith(QLatin1String("licen")))
        return v.licencePage;
    return v.helpPage;
}

bool GuideDlg::isOutside(const QUrl& link)
{
    const QString s = link.scheme();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto");
}

GuideDlg::GuideDlg(const QUrl& page, QWidget* parent) : NavScreen(parent), browser_(new QTextBrowser(this))
{
    setContentSize(QSize(768, 704));
    // With this off the browser still reports clicks but does not follow them, leaving the choice
    // to openLink.
    browser_->setOpenLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { openLink(link); });
    browser_->setSource(localPage(page));
    // The title comes from the loaded document, so the source must be set first.
    setTitle(browser_->documentTitle());
    setRightItem(BarItem::closingDone([this] { closeDlg(); }));
}

void GuideDlg::openLink(const QUrl& link)
{
    if (isOutside(link))
        OptionHooksUse::openUrl(link);
    else if (link.scheme() == QLatin1String("qrc") || link.isRelative())
        browser_->setSource(browser_->source().resolved(link));
}

void GuideDlg::closeDlg()
{
    if (onClose)
        onClose();
}

void GuideDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    browser_->setGeometry(rect());
}
