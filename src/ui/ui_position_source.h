#pragma once
// A position source (kind 4): page code moves or hides the one widget a
// "possource" names through it.

#include "ui/ui_source.h"
#include "ui/ui_targets.h"

class cUiPositionSource : public cUiSource {
public:
    std::int32_t kind() const override { return kUiSourcePosition; }
    void attach(cUiPositionTarget* target) { m_target = target; }
    cUiPositionTarget* target() const { return m_target; }

private:
    cUiPositionTarget* m_target = nullptr;
};
