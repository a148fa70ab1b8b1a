#pragma once
// The front end's own sound data: the bank it loads into slot 0 while its
// pages run and the four menu sound aliases it installs in the global
// sound settings' menu attributes (26 select, 27 back, 28 a focus move,
// 29 a list or choice step; back and step share one alias). The disc tool writes the bank with them.

#include "god/god_id.h"

constexpr int kFrontEndSoundBank = 40;
constexpr int kFrontEndSoundSlot = 0;
constexpr GodID kFrontEndSoundBankId{0x4D454E55, 0x40};
constexpr GodID kFrontEndSelectSoundId{0x4D454E55, 1};
constexpr GodID kFrontEndBackSoundId{0x4D454E55, 2};
constexpr GodID kFrontEndFocusSoundId{0x4D454E55, 3};
// The global settings' alias attributes of the menu sounds, in order.
constexpr int kMenuSoundAttributes[4] = {26, 27, 28, 29};
constexpr GodID kFrontEndMenuSoundIds[4] = {kFrontEndSelectSoundId, kFrontEndBackSoundId, kFrontEndFocusSoundId,
                                            kFrontEndBackSoundId};
// The voice-count entry of the global voices and its eight words, two
// voices a category while the front end runs.
constexpr int kFrontEndVoiceEntry = 8;
constexpr int kFrontEndVoiceWords = 8;
// The tones of the bank's waves, by alias (select, back and step, focus).
constexpr double kFrontEndSoundHz[3] = {660.0, 550.0, 770.0};
// Where menu sounds play in the front end; the listener stands at the origin.
constexpr float kFrontEndSoundZ = 2.0f;
