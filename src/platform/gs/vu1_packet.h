#pragma once
// The driver's open packet for VU1: a fixed block of quadwords that pipeline
// code writes DMA tags and VIF codes into, sent as one chain from its start
// when kicked (what was written ends the chain where no end tag does). It is
// window 0 of its DMA space; outside blocks that a chain refers to (level
// data sent by reference) are mapped into the other windows until the kick.

#include <cstddef>
#include <cstdint>

#include "platform/gs/dma_vif1_walker.h"
#include "platform/gs/gs_gif.h"

constexpr std::uint32_t kVu1PacketQwords = 32768;

// Room for qwc quadwords at the end of the packet, or null when it is full.
GsQword* Vu1PacketReserve(std::uint32_t qwc);
std::uint32_t Vu1PacketUsed();
// The DMA address of a quadword inside the packet.
std::uint32_t Vu1PacketAddressOf(const GsQword* q);
// Maps a block for the next kick; false when every window is taken.
bool Vu1PacketMapBlock(const void* block, std::size_t bytes, std::uint32_t* dmaAddress);

// Sends what was written into VU1 data memory and empties the packet (and
// its mapped blocks). A chain whose last code waits for data is cut there.
DmaWalkResult Vu1PacketKick();
// Kicks since the last reset, and chains that stopped early.
int Vu1PacketKicks();
int Vu1PacketFailures();

// The VIF that kicks feed.
Vif1& Vu1Vif();
// Empties the packet, resets the VIF and clears VU1 data and micro memory.
void Vu1Reset();
