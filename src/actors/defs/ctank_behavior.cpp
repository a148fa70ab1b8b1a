#include "actors/defs/ctank_behavior.h"
