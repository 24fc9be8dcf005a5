#pragma once
// The about screen: the version, the guide pages and mails (answered to the
// hub), the product's social account and the web site (opened outside; a
// row whose address is not set says so).

#include "platform/popover/NavScreen.h"
#include "settings/options/AboutLinks.h"

#include <QUrl>

#include <functional>
#include <optional>

class GroupedTable;

class AboutDlg : public NavScreen {
    Q_OBJECT
public:
    // Response_AboutDlg(code, info 0): 1 help page, 3 licences, 4 support mail, 5 recommendation mail.
    explicit AboutDlg(std::function<void(int code, int info)> respond, QWidget* parent = nullptr);

    GroupedTable* table() const { return table_; }
    const AboutValues& values() const { return values_; }
    void tapRow(int section, int row);
    static QString versionText();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QUrl> socialLink() const;
    QUrl websiteLink() const;
    void open(const QUrl& url);

    std::function<void(int, int)> respond_;
    AboutValues values_;
    GroupedTable* table_;
};
