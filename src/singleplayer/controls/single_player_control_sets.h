#pragma once
// The campaign's control sets: the same five sets of pad controls, bound to
// the single-player program's 40 game inputs.

class ControllerInput;

namespace SinglePlayer {

// Dead zone 0.16; every binding of the five sets is cleared first, so a
// second build gives the same sets as the first.
void BuildControlSets(ControllerInput& input);

}  // namespace SinglePlayer
