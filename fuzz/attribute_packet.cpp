// An attribute packet from level data: validation refuses every packet
// whose records do not lie inside it, and a packet it accepts creates its
// object through the class registry and hands it attributes that can be
// read every way a level object reads them, without leaving the packet.

#include "framework/attribute_packet.h"
#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/cevent.h"
#include "input_balance.h"
#include "platform/rw/rw_matrix.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A level object that reads every attribute of its own sections.
class FuzzObject : public CBehavior, public CEventHandler {
public:
    void HandleAttributes(const AttributePacket& packet) override {
        for (const char* section : {"FuzzObject", kSystemCommandsSection}) {
            for (AttributeIterator it(packet, section); !it.AtEnd(); it.Next()) {
                const std::uint8_t* record = it.Current();
                if (record < packet.data || record + kAttrRecordHeader + it.PayloadSize() > packet.data + packet.size)
                    std::abort();
                m_sum += it.Id() + it.ReadU32(1);
                if (it.ReadFloat() > 0.0f) ++m_sum;
                if (const char* text = it.ReadString()) m_sum += std::strlen(text);
                RwMatrix m;
                if (ReadMatrixAttribute(it, &m)) m_sum += m.flags;
            }
        }
    }
    void HandleEvents(const CEventMessage&) override {}

private:
    std::uint32_t m_sum = 0;
};

const bool kRegistered = RegisterBehaviorClassOf<FuzzObject>("FuzzObject", 64);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!kRegistered || size > 0xFFFFFFFFu) return 0;
    const InputBalance balance;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const AttributePacket packet{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    const char* reason = nullptr;
    if (!packet.Validate(&reason)) {
        if (!reason) std::abort();
        return 0;
    }
    InstanceId id;
    packet.FindInstanceId(&id);
    const char* className = packet.ClassName();
    if (!className) return 0;
    if (CBehavior* object = CreateBehaviorByName(className, packet)) {
        // A later packet for the same object, as the set-attributes command hands it.
        object->HandleAttributes(packet);
        delete object;
    }
    return 0;
}
