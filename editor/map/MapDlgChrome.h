#pragma once
// The small views of the map dialog: its navigation bar, search bar, result
// list, fixed centre pin, busy indicator and tool bar.

#include <QListWidget>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ActivityIndicator;

class MapNavBar : public QWidget {
    Q_OBJECT
public:
    explicit MapNavBar(QWidget* parent);
    void set(const QString& title, const QString& left, const QString& right);
    QPushButton* leftButton() const { return left_; }
    QPushButton* rightButton() const { return right_; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* title_;
    QPushButton* left_;
    QPushButton* right_;
};

// A search field with a Cancel button that shows while the field edits.
class MapSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit MapSearchBar(QWidget* parent);
    QLineEdit* field() const { return field_; }
    QPushButton* cancelButton() const { return cancel_; }
    void setAlpha(double alpha);  // 0 hides it
    double alpha() const { return alpha_; }
    void fadeTo(double alpha, int ms);

signals:
    void searchRequested(const QString& text);
    void cancelled();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutParts();
    QLineEdit* field_;
    QPushButton* cancel_;
    double alpha_ = 1;
};

// The result rows: bold 16-point address, disclosure mark, 54 points high.
class MapResultList : public QListWidget {
    Q_OBJECT
public:
    explicit MapResultList(QWidget* parent);
    void setAddresses(const QStringList& addresses);
};

// The "Pin.png" marker at the map's centre (32 x 39), drawn.
class FixedPin : public QWidget {
public:
    explicit FixedPin(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A 60 x 60 dark square at alpha 0.4 with a 22 x 22 spinner, centred.
class MapBusyIndicator : public QWidget {
public:
    explicit MapBusyIndicator(QWidget* parent);
    void setBusy(bool busy);
    bool isBusy() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ActivityIndicator* spinner_;
};

// The tool bar at the bottom of the map: the pin button, the action button.
class MapToolbar : public QWidget {
    Q_OBJECT
public:
    explicit MapToolbar(QWidget* parent);
    void setActionShown(bool shown);
    QToolButton* pinButton() const { return pin_; }
    QToolButton* actionButton() const { return action_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QToolButton* pin_;
    QToolButton* action_;
};
