#pragma once
// The AI's target, following, firing, posture, action-request, go-go-go,
// line-of-fire, evasion and sight natives as the game wires them, and the
// threatening grenade the AI reads of a soldier.

void InstallAIPerceptionWiring();
