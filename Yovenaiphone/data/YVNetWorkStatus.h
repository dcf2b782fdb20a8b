#pragma once
// Whether the network is there, asked before a request decides between the network and the
// cache. Each call reads a new monitor of the configured probe host synchronously; tests force
// the status through Reachability::setForcedStatus.
class YVNetWorkStatus {
public:
    // Wi-Fi or cellular data, and no connection to set up first.
    static bool isConnectionAvailable();
    static bool bConnectWithWifi();
    static bool bConnectWithWWAN();
};
