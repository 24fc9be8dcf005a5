#pragma once
// The full-screen viewer of a note's pictures, opened at the one the user
// tapped. Pages by the arrow keys, the wheel and a sideways swipe; fits each
// picture to the screen and zooms with +/- or Ctrl+wheel (a double click
// returns to fit). Pictures are decoded on a worker; a refused or missing file
// shows a placeholder. Done closes the viewer and emits finished().
#include "platform/ui/StatusBarStandIn.h"
#include "editor/photo/PhotoSource.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <memory>

class QPushButton;

class PhotoDlg : public QWidget {
    Q_OBJECT
public:
    // fileNames: the note's picture names in body order; centerIdx: the one shown
    // first (clamped to the list). libraryDir: the data home's Library folder.
    PhotoDlg(const QStringList& fileNames, int centerIdx, const QString& libraryDir, QWidget* parent = nullptr);

    const MockPhotoSource& photoSource() const { return *source_; }
    int currentIndex() const { return current_; }
    // The picture shown now: null while it decodes; the placeholder when it cannot be read.
    QImage currentImage() const;
    bool currentIsPlaceholder() const;
    double zoom() const { return zoom_; }
    QPushButton* doneButton() const { return done_; }

    void showPhoto(int index);
    void next();
    void previous();
    void setZoom(double zoom);
    void doneClick();

    static QImage placeholder();
    static constexpr int kBarHeight = 44;
    // The status bar stays over the viewer; its bar starts below it.
    static constexpr int kStatusBarHeight = StatusBarStandIn::kHeight;

signals:
    void finished();
    // A picture finished decoding (for tests and redraws).
    void photoDecoded(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Decoded {
        QImage image;
        bool placeholder = false;
    };
    void request(int index);

    std::unique_ptr<MockPhotoSource> source_;
    QString libraryDir_;
    int current_ = 0;
    double zoom_ = 1.0;
    QHash<int, Decoded> decoded_;
    QHash<int, bool> pending_;
    QPushButton* done_;
    QPoint pressAt_;
    int wheelAccum_ = 0;
};
