#pragma once
// The guide pages screen: the help and licence pages shipped with the app in
// a text browser. Links to outside addresses open in the desktop's browser;
// Done closes the screen (closeDlg).

#include "platform/popover/NavScreen.h"

#include <QUrl>

#include <functional>

class QTextBrowser;

class GuideDlg : public NavScreen {
    Q_OBJECT
public:
    explicit GuideDlg(const QUrl& page, QWidget* parent = nullptr);

    // The shipped page for an address: the help or licence page (by the
    // address's last path part, "howto"/"help" or "licences"), a page of our
    // own resources as it is, else the help page.
    static QUrl localPage(const QUrl& page);
    // Whether a link leaves the app (web, mail).
    static bool isOutside(const QUrl& link);

    QTextBrowser* browser() const { return browser_; }
    void openLink(const QUrl& link);
    void closeDlg();
    // Runs on Done; by default closes the window the screen is in.
    std::function<void()> onClose;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* browser_;
};
