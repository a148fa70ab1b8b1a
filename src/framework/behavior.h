#pragma once
// Base of every class that level data creates by name. Such a class also
// derives from CEventHandler, with the CBehavior part first; the framework
// holds and passes pointers to the CBehavior part and destroys instances
// through the virtual destructor.

#include "framework/attribute_packet.h"
#include "framework/framework_object.h"
#include "framework/instance_id.h"

#include <cstdint>

// The flags bit of an instance that survives command 1806.
constexpr std::uint32_t kBehaviorPersistent = 2;

class CBehavior : public FrameworkObject {
public:
    CBehavior() = default;
    // Takes the instance's id out of the instance registry.
    virtual ~CBehavior();
    CBehavior(const CBehavior&) = delete;
    CBehavior& operator=(const CBehavior&) = delete;

    // Called with the creation packet and with every later attribute
    // packet; the packet does not outlive the call, so copy what you keep.
    virtual void HandleAttributes(const AttributePacket& packet);

    bool IsPersistent() const { return (m_flags & kBehaviorPersistent) != 0; }

    std::uint32_t m_flags = 0;
    InstanceId m_instanceId;
};
