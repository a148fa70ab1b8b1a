#include "framework/framework_start.h"

void FrameworkStart(unsigned, unsigned, unsigned) {}
void FrameworkStop() {}
