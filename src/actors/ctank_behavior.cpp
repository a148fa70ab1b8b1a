#include "actors/ctank_behavior.h"
