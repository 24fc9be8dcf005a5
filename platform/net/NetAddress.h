#pragma once
// Numeric IP addresses as text, read without the network library: which are
// loopback or link-local, and this computer's host name.

#include <QString>

namespace NetAddress {

// The address family of a numeric address; None when `text` is not one
// (a name, empty, malformed). IPv6 may carry a zone ("fe80::1%eth0").
enum class Family { None, IPv4, IPv6 };
Family family(const QString& text);

// 127.0.0.0/8, ::1, or an IPv4-mapped loopback (::ffff:127.x.x.x).
bool isLoopback(const QString& text);
// 169.254.0.0/16 or fe80::/10.
bool isLinkLocal(const QString& text);
// "localhost" (any case) or a loopback address: a host that never leaves
// this computer.
bool isLoopbackHost(const QString& host);

// This computer's host name; empty when it cannot be read.
QString localHostName();

} // namespace NetAddress
