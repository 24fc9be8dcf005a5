#pragma once
// Shared set-up of the shell panel tests: a store in a temporary home, the
// toolkit object, and a main-screen delegate that records every report.

#include "StoreTestSupport.h"
#include "shell/main/MainChildren.h"
#include "model/Data_Note.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QWidget>

struct RecordingDelegate : MainViewDelegate {
    QList<QPair<int, int>> folder;
    QList<QPair<int, int>> dashboard;
    QList<Data_Note> recentNotes;
    QList<QRect> recentRects;
    void Response_FolderView(int code, int info) override { folder.append({code, info}); }
    void Response_ListView(int, int, double, double) override {}
    bool Response_ListViewDragInfo(int, int, int, float, float) override { return false; }
    int Response_TextEditor(int, int) override { return 0; }
    void Response_ShowHandWriting(int, const QString&, int, bool) override {}
    void Response_DrawDlg(int, const QString&, int) override {}
    void Response_PhotoViewer(const QStringList&, int) override {}
    void Response_DashBoard(int code, int info) override { dashboard.append({code, info}); }
    void Response_PasscodeView(int, int, const QString&) override {}
    void Response_SetupDlg(int) override {}
    void Response_RecentView(int, const Data_Note& note, const QRect& r) override
    {
        recentNotes.append(note);
        recentRects.append(r);
    }
};

class PanelTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;
    int addFolder(const QString& title, int type = 0, bool lock = false, int theme = 0, int icon = 0);
    int addNote(int kind, int folder, const QString& title);
    static void settle();
    // Writes a PNG of the widget (on a dark backdrop) under test-output/shell.
    static void png(QWidget* w, const QString& name, const QColor& backdrop = QColor(70, 62, 56));
};
