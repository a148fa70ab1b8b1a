#pragma once
// A level object that starts named particle definitions at its matrix as
// its attributes arrive (each attribute 0 names one, without extension).
// The systems are not kept: they run until they end.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "platform/rw/rw_matrix.h"

class DravoParticle : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "DravoParticle";
    static constexpr std::uint32_t kConsoleSize = 44;

    DravoParticle();
    ~DravoParticle() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    const RwMatrix& Matrix() const { return *m_matrix; }

private:
    RwMatrix* m_matrix = nullptr;
};
