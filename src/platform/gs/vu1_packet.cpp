/*
 * Collects quadwords in one static packet and feeds them to the VIF when kicked. Callers reserve
 * room, fill it and map outside blocks, then Vu1PacketKick walks the chain and empties packet and
 * mappings together. Reserved pointers and mapped addresses therefore serve one kick only.
 */
#include "platform/gs/vu1_packet.h"

#include <cstdio>

#include "platform/gs/vu1_memory.h"

namespace {

GsQword g_packet[kVu1PacketQwords];
std::uint32_t g_used = 0;
bool g_fullLogged = false;
DmaSpace g_space;
int g_mapped = 0;
int g_kicks = 0;
int g_failures = 0;
Vif1 g_vif;

}  // namespace

GsQword* Vu1PacketReserve(std::uint32_t qwc) {
    // g_used never passes the packet size, so this subtraction cannot wrap.
    if (qwc > kVu1PacketQwords - g_used) {
        if (!g_fullLogged) {
            std::fprintf(stderr, "vu1 packet: full, %u quadwords not written\n", static_cast<unsigned>(qwc));
            g_fullLogged = true;
        }
        return nullptr;
    }
    // The quadwords still hold whatever an earlier chain left there, so the caller must write all
    // it reserved.
    GsQword* q = &g_packet[g_used];
    g_used += qwc;
    return q;
}

std::uint32_t Vu1PacketUsed() { return g_used; }

std::uint32_t Vu1PacketAddressOf(const GsQword* q) {
    return DmaSpace::WindowBase(0) + static_cast<std::uint32_t>(q - g_packet) * 16;
}

bool Vu1PacketMapBlock(const void* block, std::size_t bytes, std::uint32_t* dmaAddress) {
    // Window 0 is kept for the packet itself, so blocks take windows from 1 up.
    if (g_mapped + 1 >= DmaSpace::kWindows) return false;
    ++g_mapped;
    *dmaAddress = g_space.Map(g_mapped, block, bytes);
    return true;
}

DmaWalkResult Vu1PacketKick() {
    // An empty packet counts as ended and adds no kick.
    DmaWalkResult result{DmaWalkStatus::ended, 0, 0};
    if (g_used != 0) {
        g_space.Map(0, g_packet, std::size_t{g_used} * 16);
        result = DmaWalkToVif1(g_space, 0, g_vif, DmaWalkLimits{}, g_used * 16);
        ++g_kicks;
        if (result.status != DmaWalkStatus::ended) ++g_failures;
    }
    // Left pending, the unfinished code would take the next chain's first words as its data.
    if (!g_vif.Idle()) {
        std::fprintf(stderr, "vu1 packet: chain ended inside a VIF code's data\n");
        g_vif.CancelPending();
    }
    // A refusal ends that chain only; the next one is decoded afresh.
    g_vif.ClearRefusal();
    g_space.UnmapAll();
    g_mapped = 0;
    g_used = 0;
    g_fullLogged = false;
    return result;
}

int Vu1PacketKicks() { return g_kicks; }
int Vu1PacketFailures() { return g_failures; }

Vif1& Vu1Vif() { return g_vif; }

void Vu1Reset() {
    g_space.UnmapAll();
    g_mapped = 0;
    g_used = 0;
    g_fullLogged = false;
    g_kicks = 0;
    g_failures = 0;
    g_vif.Reset();
    Vu1ClearDataMemory();
    Vu1ClearMicroMemory();
}
