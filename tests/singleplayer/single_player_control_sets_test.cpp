/*
 * Builds the campaign's control sets and compares chosen bindings with the expected inputs, then
 * checks that building again gives the same result. The sets are global and are changed in place
 * by each build, so the fixture copies them before a test and writes them back afterwards.
 */
#include "singleplayer/controls/single_player_control_sets.h"

#include "input/control_set.h"
#include "input/controller_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SinglePlayerControlSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int s = 0; s < kControlSetCount; ++s) m_kept[s] = *GetControlSet(s);
    }
    void TearDown() override {
        for (int s = 0; s < kControlSetCount; ++s) *GetControlSet(s) = m_kept[s];
    }

    // Leaves out negative entries within the count, so a button whose entries are all unbound
    // compares equal to an empty list. The order of the inputs is kept and counts in the
    // comparison.
    static std::vector<int> Inputs(int set, int button) {
        const BindingRecord& r = GetControlSet(set)->records[button];
        std::vector<int> out;
        for (std::uint32_t i = 0; i < r.count; ++i)
            if (r.inputs[i] >= 0) out.push_back(r.inputs[i]);
        return out;
    }

    ControllerInput input;

private:
    ControlSet m_kept[kControlSetCount];
};

TEST_F(SinglePlayerControlSetsTest, TheCampaignsBindings) {
    SinglePlayer::BuildControlSets(input);
    EXPECT_FLOAT_EQ(input.DeadZone(), 0.16f);
    struct Case {
        int set, button;
        std::vector<int> inputs;
    };
    const Case cases[] = {
        {0, 1, {17, 37}},     {1, 2, {24, 36}},         {3, 4, {14, 25}},   {4, 5, {36}},
        {0, 12, {}},          {1, 15, {}},              {2, 14, {12, 30, 38}}, {3, 10, {12, 38, 29}},
        {1, 4, {14, 29, 25}}, {0, 19, {5}},             {1, 19, {0}},       {4, 11, {7}},
    };
    for (const Case& c : cases) EXPECT_EQ(Inputs(c.set, c.button), c.inputs) << c.set << " " << c.button;
}

// "+n" adds to what the control holds: a second build must not add again to
// the first one's bindings, nor keep the matches' bindings.
TEST_F(SinglePlayerControlSetsTest, ASecondBuildGivesTheSameSets) {
    BuildControlSets(input);  // the matches' sets first
    SinglePlayer::BuildControlSets(input);
    // These must be copies: the second build rewrites the same global records, and a kept pointer
    // would compare them with themselves.
    ControlSet first[kControlSetCount];
    for (int s = 0; s < kControlSetCount; ++s) first[s] = *GetControlSet(s);
    SinglePlayer::BuildControlSets(input);
    for (int s = 0; s < kControlSetCount; ++s) {
        for (int b = 0; b < kPadControlCount; ++b) {
            const BindingRecord& was = first[s].records[b];
            const BindingRecord& now = GetControlSet(s)->records[b];
            EXPECT_EQ(now.count, was.count) << s << " " << b;
            // Compares every input place, including those past the count, so leftovers from an
            // earlier build show up too.
            for (int i = 0; i < kBindingInputs; ++i) EXPECT_EQ(now.inputs[i], was.inputs[i]) << s << " " << b;
        }
    }
    EXPECT_EQ(Inputs(3, 4), (std::vector<int>{14, 25}));
}

}  // namespace
