/*
 * Holds a fixed table of sound queues and plays their entries as each queue's clock reaches them.
 * AliasSequenceInsert keeps a queue sorted by time, so AliasSequencesStep needs to look only at
 * the head. Nodes come from MemAlloc, belong to their sequence and go back through MemFree.
 */
#include "audio/alias_sequence.h"

#include "audio/play_sound_alias.h"
#include "core/heap_layer.h"
#include "platform/rwa/rwa_voice.h"

#include <new>

namespace {

// The console's fixed table of alias sequences, shared by every player of aliases.
AliasSequence g_sequences[kAliasSequenceCount];

}  // namespace

void AliasSequenceNode::Free(AliasSequenceNode* node) {
    while (node) {
        AliasSequenceNode* next = node->next;
        MemFree(node);
        node = next;
    }
}

AliasSequence* AliasSequenceTable() { return g_sequences; }

void AliasSequenceInsert(AliasSequence* sequence, GodID alias, float time) {
    if (!sequence) return;
    void* memory = MemAlloc(sizeof(AliasSequenceNode));
    if (!memory) return;
    auto* node = new (memory) AliasSequenceNode{time, alias, nullptr};
    // Walking the links rather than the nodes lets a new head go in like any other node.
    AliasSequenceNode** link = &sequence->head;
    while (*link && (*link)->time <= time) link = &(*link)->next;
    node->next = *link;
    *link = node;
}

void AliasSequencesReset() {
    for (AliasSequence& s : g_sequences) {
        AliasSequenceNode::Free(s.head);
        s = AliasSequence{};
    }
}

// A frameTime of 1 adds about 0.0167 seconds, one frame at 60 a second.
void AliasSequencesService(float frameTime) { AliasSequencesStep(frameTime * 16.666666f * 0.001f); }

void AliasSequencesStep(float seconds) {
    for (AliasSequence& s : g_sequences) {
        if (!s.head) continue;
        s.elapsed += seconds;
        // A node time of 25 is due at 2.5 seconds.
        if (s.elapsed < s.head->time * 0.1f) continue;
        if (!s.owner) {
            AliasSequenceNode::Free(s.head);
            s.head = nullptr;
            s.elapsed = 0.0f;
            continue;
        }
        AliasSequenceNode* node = s.head;
        SoundPlayResult r = PlaySoundAlias(s.owner, node->alias, nullptr, 128, &s.position, 0, 0);
        // The owner is tested again because the play may have released it.
        if (r.GetVoice() && s.owner) RwaVirtualVoiceSetPosition(r.GetVoice(), s.position.x, s.position.y, s.position.z);
        // The play may have emptied the sequence (its owner released).
        if (s.head == node) {
            s.head = node->next;
            MemFree(node);
        }
    }
}
