// The five-way directional blend of an animated object (a turret, a gun
// shield): five play slots of the newest layer weighted by where the target
// direction points, eased toward it.

#include "world/animation/anim_object.h"
#include "world/classes/animated_bg_entity.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kDirectionSmoothing = 0.03f;
constexpr float kSmallValue = 0.001f;
// Shared by every five-way blend: the first set-up ends the ease for all of them.
// Eases the layer values in until the first blend is set up, then 1.
float g_layerWeightSmoothing = 0.2f;

bool NewestLayerIsNew(const AnimObject* anim) {
    const int newest = anim ? anim->NewestLayer() : -1;
    return newest >= 0 && (anim->Layer(newest).flags & kAnimLayerNew) != 0;
}

void ClearHandles(std::int32_t (&handles)[5]) { std::fill(std::begin(handles), std::end(handles), kNoPlayHandle); }

}  // namespace

void AnimatedBGEntity::SetFiveWayBlend(int on) {
    m_fiveWayBase = -1;
    m_fiveWayOn = on;
    ClearHandles(m_fiveWayHandles);
    if (on && NewestLayerIsNew(m_anim)) m_fiveWayBase = 0;
}

int AnimatedBGEntity::PlayAnim(std::uint32_t key, int mirrored, int newLayer, int lock, float blendSeconds,
                               float weight, float speed) {
    if (!(newLayer == 0 && NewestLayerIsNew(m_anim)) && m_fiveWayOn) {
        if (m_fiveWayBase == -1)
            m_fiveWayBase = 0;
        else
            SetFiveWayBlend(0);
    }
    return GameEntity::PlayAnim(key, mirrored, newLayer, lock, blendSeconds, weight, speed);
}

void AnimatedBGEntity::UpdateFiveWayBlend() {
    if (!m_fiveWayOn || !m_anim) return;
    AnimObject* anim = m_anim;
    const int newest = anim->NewestLayer();
    if (m_fiveWayHandles[0] != kNoPlayHandle) {
        const int slot = static_cast<int>(static_cast<std::uint32_t>(m_fiveWayHandles[0]) & 0xFF);
        if (slot >= anim->SlotCount() || anim->Slot(slot).handle != m_fiveWayHandles[0] ||
            anim->Slot(slot).layer != newest) {
            SetFiveWayBlend(0);
            return;
        }
    } else {
        if (m_fiveWayBase < 0) return;
        PlayHandle h = 0;
        int index = 0;
        int taken = 0;
        while ((h = anim->GetLayerPlayHandle(0, h)) != kNoPlayHandle && taken < 5) {
            if (index >= m_fiveWayBase) m_fiveWayHandles[taken++] = h;
            ++index;
        }
        if (taken < 5) {
            ClearHandles(m_fiveWayHandles);
            return;
        }
        g_layerWeightSmoothing = 1.0f;
    }

    // The direction eases toward the target.
    const float x = std::cos(m_fiveWayAngle) * m_fiveWayLength * (1.0f - kDirectionSmoothing) +
                    std::cos(m_fiveWayTargetAngle) * m_fiveWayTargetLength * kDirectionSmoothing;
    const float y = std::sin(m_fiveWayAngle) * m_fiveWayLength * (1.0f - kDirectionSmoothing) +
                    std::sin(m_fiveWayTargetAngle) * m_fiveWayTargetLength * kDirectionSmoothing;
    m_fiveWayLength = std::sqrt(x * x + y * y);
    m_fiveWayAngle = m_fiveWayLength > kSmallValue ? std::acos(std::clamp(x / m_fiveWayLength, -1.0f, 1.0f)) : 0.0f;
    if (y < 0.0f) m_fiveWayAngle = -m_fiveWayAngle;

    // Weights in layer order centre, +x, -x, +y, -y.
    const float weights[5] = {1.0f - m_fiveWayLength, x > 0.0f ? x : 0.0f, x < 0.0f ? -x : 0.0f, y > 0.0f ? y : 0.0f,
                              y < 0.0f ? -y : 0.0f};
    // Each layer covers what the layers above it leave.
    float values[5];
    values[0] = 1.0f;
    values[4] = weights[4];
    bool full = values[4] >= 1.0f;
    for (int k = 3; k >= 1; --k) {
        if (weights[k] == 0.0f || full) {
            values[k] = 0.0f;
            continue;
        }
        float left = 1.0f;
        for (int above = k + 1; above <= 4; ++above) left *= 1.0f - values[above];
        values[k] = left > 0.0f ? std::min(weights[k] / left, 1.0f) : 1.0f;
        full = values[k] >= 1.0f;
    }
    const float s = g_layerWeightSmoothing;
    for (int k = 0; k < 5; ++k) {
        const float current = anim->GetWeight(m_fiveWayHandles[k]);
        const float next = values[k] < kSmallValue && current < kSmallValue ? 0.0f : values[k] * s + current * (1.0f - s);
        anim->SetWeight(m_fiveWayHandles[k], next);
    }
}
