#pragma once
// The forward geocoding component over the map web service's XML geocoding:
// given a text, it reports either found (a status, 200 meaning success, and
// the results in order) or an error. Each find() reports exactly once, on the
// caller's thread, never after the component is destroyed. Without a web
// service address it reports an error at once (queued).

#include "editor/map/GeoAddress.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class WebForwardGeocoder : public QObject {
    Q_OBJECT
public:
    using Found = std::function<void(int status, const QList<GeoAddress>& results)>;
    using Failed = std::function<void(const QString& message)>;

    explicit WebForwardGeocoder(QObject* parent = nullptr) : QObject(parent) {}
    void find(const QString& text, int timeoutMs, Found found, Failed failed);
};
