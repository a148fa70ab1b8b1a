// A DMA chain for VU1 taken as the packet memory: the walk stays inside the
// given bytes, ends within its tag and call bounds, and a refused code stops
// it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "input_balance.h"
#include "platform/gs/dma_vif1_walker.h"
#include "platform/gs/vu1_memory.h"

namespace {

void CountProgram(std::uint32_t, void* user) { ++*static_cast<int*>(user); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    // An exact copy, so that a read past the input is a read past the block.
    const std::size_t bytes = size & ~std::size_t{15};
    std::vector<std::uint8_t> chain(data, data + bytes);
    DmaSpace space;
    space.Map(0, chain.data(), chain.size());
    Vif1 vif;
    int programs = 0;
    vif.SetProgramRunner(CountProgram, &programs);
    Vu1ClearDataMemory();
    const DmaWalkLimits limits;
    const DmaWalkResult result = DmaWalkToVif1(space, 0, vif, limits);
    if (result.tags > limits.maxTags) std::abort();
    if (result.status == DmaWalkStatus::vifRefused && !vif.Refused()) std::abort();
    if (programs != vif.GetStats().programsStarted) std::abort();
    return 0;
}
