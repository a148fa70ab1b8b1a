#include "core/pack_file.h"

int PackOpen() { return 0; }
void PackClose() {}
