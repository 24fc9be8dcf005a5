#pragma once
// A place as the geocoding chains hand it back: the formatted address and its
// position in degrees.

#include <QString>

struct GeoAddress {
    QString address;
    double latitude = 0;
    double longitude = 0;

    GeoAddress() = default;
    GeoAddress(const QString& address, double latitude, double longitude)
        : address(address), latitude(latitude), longitude(longitude) {}
    bool operator==(const GeoAddress&) const = default;
};
