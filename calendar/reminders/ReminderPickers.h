#pragma once
// The four slide-up pickers of the reminder editor. Each lies over the
// editor's whole view: a clear area that closes it when tapped, a thin bar
// with a close button, and the wheel at the bottom. Answers go to the handler
// set (none without a handler): code 1 on every change, 0 on close.

#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class DatePicker;
class WheelPicker;

namespace Reminders {

class ReminderPickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWheelHeight = 216;
    static constexpr int kBarHeight = 37;

    QWidget* bar() const { return bar_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* backgroundButton() const { return background_; }

protected:
    explicit ReminderPickerView(const QRect& frame, bool wideCloseKey, QWidget* parent);
    // Lays the wheel at the bottom once it exists.
    void setWheel(QWidget* wheel);
    virtual void onClose() = 0;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    QPushButton* background_;
    QWidget* bar_;
    QPushButton* close_;
    QWidget* wheel_ = nullptr;
};

class ReminderDateView : public ReminderPickerView {
    Q_OBJECT
public:
    // mode 0 alarm date, 1 due date, 2 end of repeat; minimum NaN for none.
    ReminderDateView(const QRect& frame, double date, int mode, double minimumDate, QWidget* parent = nullptr);
    std::function<void(int code, double date, int mode)> delegate;
    int dateMode() const { return mode_; }
    DatePicker* datePicker() const { return picker_; }
    QPushButton* noEndButton() const { return noEnd_; }
    void onNoRepeatEnd();

protected:
    void onClose() override;

private:
    DatePicker* picker_;
    QPushButton* noEnd_ = nullptr;
    int mode_;
};

// One wheel of text rows (repeat, priority, reminder list).
class ReminderRowsView : public ReminderPickerView {
    Q_OBJECT
public:
    WheelPicker* wheel() const { return wheel_; }
    int selectedRow() const;

protected:
    ReminderRowsView(const QRect& frame, const QStringList& rows, int startRow, Qt::Alignment align, int fontSize,
                     QWidget* parent);
    virtual void rowChosen(int row) = 0;

private:
    WheelPicker* wheel_;
};

class ReminderRepeatView : public ReminderRowsView {
    Q_OBJECT
public:
    ReminderRepeatView(const QRect& frame, int repeatMode, QWidget* parent = nullptr);
    static QStringList rowTexts();
    std::function<void(int code, int row)> delegate;

protected:
    void onClose() override;
    void rowChosen(int row) override;
};

class ReminderPriorityView : public ReminderRowsView {
    Q_OBJECT
public:
    ReminderPriorityView(const QRect& frame, int priorityRow, QWidget* parent = nullptr);
    static QStringList rowTexts();
    std::function<void(int code, int row)> delegate;

protected:
    void onClose() override;
    void rowChosen(int row) override;
};

struct ReminderListRow {
    QString identifier;
    QString title;
};

class ReminderGroupView : public ReminderRowsView {
    Q_OBJECT
public:
    // lists: the store's reminder lists in its order; opens on the row of
    // currentId, the first row when that list is not among them.
    ReminderGroupView(const QRect& frame, const QList<ReminderListRow>& lists, const QString& currentId,
                      QWidget* parent = nullptr);
    static int startRow(const QList<ReminderListRow>& lists, const QString& currentId);
    std::function<void(int code, const QString& identifier)> delegate;
    QString selectedCal() const { return selectedCal_; }

protected:
    void onClose() override;
    void rowChosen(int row) override;

private:
    QList<ReminderListRow> lists_;
    QString selectedCal_;
};

} // namespace Reminders
