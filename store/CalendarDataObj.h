#pragma once
// The items of one month page: day key (00:00:00 of a day, seconds since
// 1970) to the items filed under that day. The month calendar files every
// item under the day of the window's start and lays them out by their own
// dates.

#include "store/DBAccess.h"

#include <QList>
#include <QMap>

class DBAccess::CalendarDataObj {
public:
    CalendarDataObj(double dateBegin, double dateEnd, bool isRequestForList = false)
        : dateBegin_(dateBegin), dateEnd_(dateEnd), isRequestForList_(isRequestForList) {}

    double dateBegin() const { return dateBegin_; }
    double dateEnd() const { return dateEnd_; }
    bool isRequestForList() const { return isRequestForList_; }

    // The items of a day key; null when the day has no array.
    const QList<Data_Note>* objectForDate(double dayKey) const
    {
        auto it = calItems_.constFind(dayKey);
        return it == calItems_.cend() ? nullptr : &it.value();
    }
    void setObject(const QList<Data_Note>& items, double dayKey) { calItems_.insert(dayKey, items); }
    // The array of a day key, made empty when missing.
    QList<Data_Note>& arrayForDate(double dayKey) { return calItems_[dayKey]; }
    QList<double> allKeys() const { return calItems_.keys(); }

private:
    QMap<double, QList<Data_Note>> calItems_;
    double dateBegin_;
    double dateEnd_;
    bool isRequestForList_;
};

using CalendarDataObj = DBAccess::CalendarDataObj;
