#pragma once
// The AI's posts to a character's AI object: in the current pass, at the
// back, with no trigger and no subject; nothing without an AI object.

#include "script/vm/script_cell.h"

class GameEntity;

void PostAIMessage(GameEntity* owner, const char* name, const ScriptCell* args = nullptr, int count = 0);
