#pragma once
// The objective a bomb site's or flag base's trigger carries, named by the
// trigger's own id: its marks (2 active, 4 done, 128 highlighted, bit 0
// kept), its target and its nag timer.

#include <cstdint>

class GameEntity;
class Trigger;

namespace netobjective {

constexpr std::uint32_t kActive = 2;
constexpr std::uint32_t kDone = 4;
constexpr std::uint32_t kHighlighted = 128;

// The trigger's objective, once (a site or base declared again in a later
// round keeps its one), targeting the trigger.
void Add(const Trigger* owner);
// Every mark but bit 0 cleared.
void ClearMarks(const Trigger* owner);
void Mark(const Trigger* owner, std::uint32_t bits);
void Nag(const Trigger* owner, bool on);
void TargetTrigger(const Trigger* owner, Trigger* target);
void TargetEntity(const Trigger* owner, GameEntity* target);

}  // namespace netobjective
