#pragma once
// The 20 timed alias sequences that the sound layer plays out over time.

#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

namespace AUDIO {
class VoiceManager;
}

constexpr int kAliasSequenceCount = 20;

struct AliasSequenceNode {
    float time;  // tenths of a second from the sequence's start
    GodID alias;
    AliasSequenceNode* next;

    // Frees the node and every node after it.
    static void Free(AliasSequenceNode* node);
};

struct AliasSequence {
    float elapsed = 0.0f;  // seconds; 0 until the sequence has started
    AliasSequenceNode* head = nullptr;
    RwV3d position{0.0f, 0.0f, 0.0f};
    AUDIO::VoiceManager* owner = nullptr;

    bool IsFree() const { return head == nullptr; }
};

AliasSequence* AliasSequenceTable();
// Adds a node in time order; nodes of equal time keep their insertion order.
void AliasSequenceInsert(AliasSequence* sequence, GodID alias, float time);
// Empties every sequence.
void AliasSequencesReset();
// The frame's service: each sequence's clock advances, and its head node
// plays once its time has come (one node a frame); a sequence without an
// owner is emptied without playing.
void AliasSequencesService(float frameTime);
// The same service with the clocks advanced by `seconds`.
void AliasSequencesStep(float seconds);
