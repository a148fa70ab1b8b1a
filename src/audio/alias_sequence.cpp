#include "audio/alias_sequence.h"

#include "core/heap_layer.h"

#include <new>

namespace {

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
