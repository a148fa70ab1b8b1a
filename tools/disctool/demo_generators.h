#pragma once
// The demo level's projectile generators, in the first section's near
// corner, away from the player's way and the far fights: a machine-gun
// nest (a turret with its gunner beside it) that walks its fire in stages
// onto a target post, and a mortar that lobs drop shells onto it. Turret,
// gunner, post and the nest's base (whose 'PGN0' point carries the
// generator and the turret's pivot) are fixed guns of kinds nobody may take,
// each made by its trigger's script. One script class serves all six
// triggers: the mounted-gun triggers make their entity, the generator
// triggers make their generator (prints 80), aim it at the post and switch
// it on late in the level (81), print 82 at each shot and 83 when the
// generator stops for good.

#include "bankwriter/model_writer.h"
#include "cmdstream/command_stream_writer.h"

#include <string>
#include <vector>

// The natives and messages its script uses, after the animated objects'
// (native 46, message 44).
constexpr int kDemoGeneratorManipulateNative = 47;
constexpr int kDemoGeneratorTargetNamedNative = 48;
constexpr int kDemoGeneratorFireMessage = 45;
constexpr int kDemoGeneratorStopMessage = 46;
constexpr int kDemoGeneratorDueMessage = 47;
constexpr int kDemoGeneratorOnMessage = 48;
// The generators switch on this long after they are made: past the pad
// script's earlier steps (level step 1080), so that those play as before.
constexpr float kDemoGeneratorOnSeconds = 18.5f;

// Where the nest, the mortar and the post stand.
constexpr float kDemoGeneratorTurretAt[3] = {370.0f, 0.0f, 25.0f};
constexpr float kDemoGeneratorMortarAt[3] = {300.0f, 20.0f, 10.0f};
constexpr float kDemoGeneratorTargetAt[3] = {60.0f, 0.0f, 30.0f};
// The nest's turret stands this far round (degrees about the vertical, 0
// facing +z; the post lies at -90, inside its generator's cone of
// kDemoGeneratorNestCone degrees) and turns onto the post at this share of
// the way a frame once the generator is switched on: slowly, so that the
// player sees it turn as he comes back along the near edge.
constexpr float kDemoGeneratorTurretYaw = -150.0f;
constexpr float kDemoGeneratorTurretTurnRate = 0.008f;
constexpr float kDemoGeneratorNestCone = 150.0f;

// The level script image's native and message lines.
std::string DemoGeneratorImageLines();
// The models of the turret, the gunner, the post and the nest's base.
std::vector<bankwriter::ModelDesc> DemoGeneratorModels();
// The kind assets of the turret, gunner and post, their names and the
// triggers' script.
void AddDemoGeneratorRecords(CommandStreamWriter& w);
// The behaviours and triggers (instance ids 0x130 to 0x138, the base's 0x13E and 0x13F). Before the
// mounted gun's selector, which clears what earlier selectors loaded.
void AddDemoGeneratorObjects(CommandStreamWriter& w);
