#pragma once
// The moving scenery suites' fixture: the level-object fixture with the
// model records and a loaded box model, spline paths on straight curves
// that their names stand for, the shrimp module's level start, a frame time
// of one sixtieth-unit, and every message the entities post kept by name.

#include "level_object_fixture.h"

#include "god/god_id.h"
#include "godwriter/god_writer.h"
#include "levelobjects/paths/spline_path.h"

#include <string>
#include <vector>

struct RpSpline;

class MovingSceneryTest : public LevelObjectTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    // A box model, loaded.
    static GodID LoadBox(const std::string& key);
    // A path named (0x60, n) along x from 0 to length, with the end mode.
    SplinePath* Path(std::uint32_t n, std::uint32_t endMode, float length = 1000.0f);
    static GodID PathName(std::uint32_t n) { return GodID{0x60, n}; }
    // The names posted since the last call, with the first argument read as
    // an integer where there is one.
    static std::vector<std::string> Posted();
    // Database records as the level's data brings them.
    static void Deliver(const GodRecordTree& tree);

    GodID box;

private:
    std::vector<RpSpline*> m_splines;
    float m_savedFrameTime = 0.0f;
};
