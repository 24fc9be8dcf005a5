#pragma once
// The transfer screen as the app makes it: the shared store and toolkit,
// announced and found over the local network's DNS-SD (mDNS).

class NavScreen;

NavScreen* makeTransportScreen();
