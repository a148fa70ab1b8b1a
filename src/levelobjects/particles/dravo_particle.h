#pragma once
// A level object that starts named particle definitions at its matrix as
// its attributes arrive (each attribute 0 names one, without extension).
// The systems are not kept: they run until they end. A level restart stops
// every system, so the object starts its names again at the restart's end.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "platform/rw/rw_matrix.h"

#include <string>
#include <vector>

class DravoParticle : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "DravoParticle";
    static constexpr std::uint32_t kConsoleSize = 44;

    DravoParticle();
    ~DravoParticle() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    const RwMatrix& Matrix() const { return *m_matrix; }

private:
    void Start(const char* name);

    RwMatrix* m_matrix = nullptr;
    std::vector<std::string> m_names;
    CEvent m_restartEnd;
};
