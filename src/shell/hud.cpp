#include "shell/hud.h"
