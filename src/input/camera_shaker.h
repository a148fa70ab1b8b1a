#pragma once
// Camera shake: short named presets (a gun firing, an explosion nearby, a
// tank rumbling) become a small rotation of the camera's matrix, driven by
// gradient noise, and start a matching controller vibration.

#include <cstdint>

#include "input/gradient_noise.h"
#include "platform/rw/rw_matrix.h"

enum ShakeChannel : std::int16_t {
    eShakeImpact = 0,
    eShakeMain = 1,
    eShakeBackground = 2,
};

struct ShakePreset {
    std::int16_t id;
    std::int16_t channel;
    float duration;       // seconds
    float frequency;
    float amplitude;
    float distanceScale;
    std::int32_t vibration;  // 0: none
    float minInterval;    // seconds between triggers
    float lastTrigger;    // seconds
};
static_assert(sizeof(ShakePreset) == 32);

// The preset with that id, or null.
ShakePreset* CameraShakeFindPreset(int id);

class CameraShaker {
public:
    CameraShaker();

    void Reset();
    // Starts preset id on its channel unless a higher preset runs there or
    // it fired less than its minimum interval ago. With a position, the
    // impact channel weakens with the distance from the camera. A duration
    // of 0 takes the preset's own.
    void Trigger(int id, const RwV3d* position, float strength, float duration = 0.0f);
    // Loads the preset into its channel's noise generators.
    void Start(int id, float duration);
    // Once per frame with the camera frame's matrix, rotated in place.
    void Update(RwMatrix* matrix);

    int MainPreset() const { return m_main.presetId; }
    int ImpactPreset() const { return m_impact.presetId; }
    int BackgroundPreset() const { return m_backgroundId; }
    float MainTimeLeft() const { return m_main.timeLeft; }
    float ImpactTimeLeft() const { return m_impact.timeLeft; }
    float DistanceFactor() const { return m_distanceFactor; }
    const RwMatrix& Output() const { return m_output; }

private:
    struct Channel {
        std::int32_t presetId;
        float timeLeft;
        float strength;
        NoiseGenerator noise[2];
    };

    // A channel's strength, fading out over its last tenth of a second.
    static float FadedStrength(const Channel& channel);
    // Advances a running channel by one step; true when it has just ended.
    bool Advance(Channel* channel, float rate);

    float m_distanceFactor;
    std::uint32_t m_lastFrame;
    float m_mainRate;
    float m_impactRate;
    Channel m_impact;
    Channel m_main;
    std::int32_t m_backgroundId;
    float m_backgroundStrength;
    RwMatrix m_output;
    float m_step;
    bool m_stepTaken;
};

// The shaker of the system.
extern CameraShaker g_cameraShaker;
