#pragma once
// Where an object moves between two timed samples of position and
// velocity: a cubic curve that matches both samples, or a straight line
// when the curve would overshoot. Remote players are smoothed with it.

#include "platform/rw/rw_types.h"

class cMotionPath {
public:
    enum eMode : int {
        eStraight = 0,
        eCubic = 1,
    };

    cMotionPath() = default;

    void Setup(const RwV3d& startPosition, const RwV3d& startVelocity, const RwV3d& endPosition,
               const RwV3d& endVelocity, float startTime, float endTime);
    RwV3d Position(float t) const;
    RwV3d Velocity(float t) const;

    int Mode() const { return m_mode; }

private:
    int m_mode = eStraight;
    float m_startTime = 0.0f;
    float m_duration = 0.0f;
    // Cubic: p(s) = a s^3 + b s^2 + c s + d for s from 0 to 1.
    RwV3d m_a{};
    RwV3d m_b{};
    RwV3d m_c{};
    RwV3d m_d{};
    // Straight.
    RwV3d m_startPosition{};
    RwV3d m_endPosition{};
    float m_endTime = 0.0f;
    RwV3d m_velocity{};
};
