#pragma once
// The console's network connection: brings the chosen configuration's
// interface up through the stack, is polled until it is up, fails or times
// out, reports the link and the own address, and takes it all down again.

#include "tnet/net_config_list.h"

#include <cstdint>

class cNetConnection {
public:
    enum eResult { eResultNone = 0, eResultFailed = 1, eResultNoInterface = 2, eResultNoLink = 3, eResultTimedOut = 4 };
    static constexpr int kPolls = 1375;
    static constexpr int kStateUp = 3;
    static constexpr int kStateDown = 5;
    // How long disconnect waits for the interface to go down.
    static constexpr std::uint32_t kDisconnectWaitMs = 5000;

    void connect(const ezNetCnfProperties& properties);
    void pollConnect();
    int getStatus();
    // 1 for link up; valid becomes 1 only when the stack gave an answer.
    int getLinkState(int* valid);
    void stopInterface();
    void disconnect();
    void restoreThreadPriority();

    int result() const { return m_result; }
    int finished() const { return m_finished; }
    int pollsLeft() const { return m_pollsLeft; }
    bool interfaceAttached() const { return m_interfaceAttached != 0; }
    const char* statusText() const { return m_statusText; }
    // Tests start from a chosen number of polls.
    void setPollsLeft(int polls) { m_pollsLeft = polls; }

private:
    std::int32_t m_result = eResultNone;
    char m_statusText[256] = {};
    std::int32_t m_interfaceAttached = 0;
    std::int32_t m_finished = 0;
    std::int32_t m_pollsLeft = 0;
};

cNetConnection& GetNetConnection();
// The link state of the one connection (see cNetConnection::getLinkState).
int NetConnectionGetLinkState(int* valid);
// The own address as dotted text, or null when the interface list cannot be had.
const char* GetLocalIpAddress();
