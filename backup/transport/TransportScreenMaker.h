#pragma once
// The transfer screen as the app makes it: the given store and the toolkit,
// announced and found over the local network's DNS-SD (mDNS).

class BackupStore;
class NavScreen;

NavScreen* makeTransportScreen(const BackupStore& store);
