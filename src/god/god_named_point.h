#pragma once
// Type 45: a named point with a matrix ("god_namedpoint").

#include "god/god_place.h"
#include "platform/rw/rw_matrix.h"

class GodNamedPoint final : public GodPlace {
public:
    static constexpr int kType = 45;
    // Creates the matrix as the identity.
    explicit GodNamedPoint(GodID assetId);

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }
    const RwV3d* GetPosition() override { return matrix ? &matrix->pos : nullptr; }
    const RwV3d* GetDirection() override { return matrix ? &matrix->at : nullptr; }

    RwMatrix* matrix = nullptr;
};
