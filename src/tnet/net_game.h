#pragma once
// The network game object of a session. (Placeholder: the network library
// is not built yet; only the network-up query exists.)

class cNetGame {
public:
    virtual ~cNetGame() = default;
    // The flag kept by the last network check; 1 when the object is created.
    virtual bool isNetworkUp() const { return m_networkUp; }
    void setNetworkUp(bool up) { m_networkUp = up; }

private:
    bool m_networkUp = true;
};
