#include "framework/tex_dict_list.h"

void TexDictListInit() {}
void TexDictListRestart() {}
void TexDictListShutdown() {}
