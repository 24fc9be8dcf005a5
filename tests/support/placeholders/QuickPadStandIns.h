#pragma once
// Stand-ins for the dashboard's pads, for tests of the dashboard alone: the
// drawing pad is an empty card; the text pad is a plain text view on memo
// row 0, stored on close when changed.

#include "shell/dashboard/QuickPads.h"

#include <QWidget>

class QPlainTextEdit;

class QuickDrawPadStandIn : public QWidget, public QuickDrawPad {
    Q_OBJECT
public:
    QuickDrawPadStandIn();
    QWidget* view() override { return this; }
    void setDelegate(QuickPadDelegate* d) override { delegate_ = d; }
    void OnClose() override { ++closed; }
    int closed = 0;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QuickPadDelegate* delegate_ = nullptr;
};

class QuickTextPadStandIn : public QWidget, public QuickTextPad {
    Q_OBJECT
public:
    QuickTextPadStandIn();
    QWidget* view() override { return this; }
    void setDelegate(QuickPadDelegate* d) override { delegate_ = d; }
    void OnClose(std::function<void(bool saved)> closed) override;
    QWidget* textView() override;
    QPlainTextEdit* editor() const { return edit_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QuickPadDelegate* delegate_ = nullptr;
    QPlainTextEdit* edit_;
    QString loaded_;
};

// Both stand-ins as the dashboard's pad factory.
QuickPadFactory quickPadStandIns();
