#pragma once
// Type 46: a named place made from a list of named objects ("god_set"). It
// takes the name of its first member whose name arrives; its position and
// direction come from the target its requester gives it.

#include "god/god_named_object.h"

class GodSet final : public GodNamedObject {
public:
    static constexpr int kType = 46;
    explicit GodSet(GodID assetId) : GodNamedObject(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Frees the name it took.
    void Release() override;
    int GetType() const override { return kType; }
};

// Request callback for a member (user1: the set). Answers 0.
int GodSetMemberArrived(GodAsset* record, void* user1, void* user2);
