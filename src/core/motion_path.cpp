/*
 * Turns two timed samples into a path that can be asked for position and velocity at a given time.
 * Setup must run first: it picks the mode and fills only the fields that mode reads, and Position
 * and Velocity then switch on the mode without changing anything. Both take times on the same
 * clock as the samples.
 */
#include "core/motion_path.h"

#include <cmath>

namespace {

RwV3d Add(const RwV3d& a, const RwV3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Scale(const RwV3d& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void cMotionPath::Setup(const RwV3d& startPosition, const RwV3d& startVelocity, const RwV3d& endPosition,
                        const RwV3d& endVelocity, float startTime, float endTime) {
    float duration = endTime - startTime;
    RwV3d delta = Sub(endPosition, startPosition);
    float distanceSquared = Dot(delta, delta);
    m_startTime = startTime;
    m_duration = duration;
    m_endTime = endTime;

    // Written as a negation so that a NaN duration also lands here. With the end not after the
    // start, Position meets one of its two clamps before it can divide by the zero span.
    if (!(duration > 0.0f)) {
        // No time to move in: hold the end point.
        m_mode = eStraight;
        m_startPosition = endPosition;
        m_endPosition = endPosition;
        m_velocity = RwV3d{};
        return;
    }
    bool cubic = distanceSquared == 0.0f;
    if (!cubic) {
        // The division is reached only for a non-zero distance. Moving 2 units in 1 second while
        // gaining 5 units per second along the way gives 4 < 5, so the path is straight.
        RwV3d dir = Scale(delta, 1.0f / std::sqrt(distanceSquared));
        // The velocities change too much over the distance for a smooth curve.
        cubic = !(distanceSquared < Dot(dir, Sub(endVelocity, startVelocity)) * duration);
    }
    if (!cubic) {
        m_mode = eStraight;
        m_startPosition = startPosition;
        m_endPosition = endPosition;
        m_velocity = Scale(delta, 1.0f / duration);
        return;
    }
    RwV3d b0 = startPosition;
    // Inner Bezier points lie a third of the duration along each velocity, which makes the curve's
    // end slopes equal the given velocities. From 0 to 6 in 2 seconds, at rest at both ends, a =
    // -12, b = 18, c = 0, so halfway gives -1.5 + 4.5 = 3.
    RwV3d b1 = Add(startPosition, Scale(startVelocity, duration / 3.0f));
    RwV3d b2 = Sub(endPosition, Scale(endVelocity, duration / 3.0f));
    RwV3d b3 = endPosition;
    m_c = Scale(Sub(b1, b0), 3.0f);
    m_b = Sub(Scale(Sub(b2, b1), 3.0f), m_c);
    m_a = Sub(Sub(Sub(b3, b0), m_c), m_b);
    m_d = b0;
    m_mode = eCubic;
}

RwV3d cMotionPath::Position(float t) const {
    switch (m_mode) {
        case eCubic: {
            // Not clamped: a time outside the samples carries on along the cubic, while the
            // straight mode holds its end points.
            float s = (t - m_startTime) / m_duration;
            RwV3d p = Add(Scale(m_a, s * s * s), Scale(m_b, s * s));
            return Add(p, Add(Scale(m_c, s), m_d));
        }
        case eStraight: {
            if (t >= m_endTime) return m_endPosition;
            if (t <= m_startTime) return m_startPosition;
            float f = (t - m_startTime) / (m_endTime - m_startTime);
            return Add(m_startPosition, Scale(Sub(m_endPosition, m_startPosition), f));
        }
        default:
            return RwV3d{};
    }
}

RwV3d cMotionPath::Velocity(float t) const {
    switch (m_mode) {
        case eCubic: {
            float s = (t - m_startTime) / m_duration;
            RwV3d v = Add(Scale(m_a, 3.0f * s * s), Scale(m_b, 2.0f * s));
            // The derivative is per unit of s, so dividing by the duration turns it into velocity
            // per unit of time.
            return Scale(Add(v, m_c), 1.0f / m_duration);
        }
        case eStraight:
            return m_velocity;
        default:
            return RwV3d{};
    }
}
