#pragma once
// The application's widget style: the desktop's own, except that the menu
// bar's overflow arrows are drawn in code. Qt reads them from picture files,
// and reading the first picture of the run loads every picture format plugin
// (several milliseconds while the window is being built); the screens' own
// art is drawn and needs none of them.

#include <QProxyStyle>

class InterfaceStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes it the application's style (once the application object exists).
    static void install();
};
