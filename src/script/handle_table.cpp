/*
 * Supplies empty start, clear and stop hooks for handles.
 */
#include "script/handle_table.h"

void HandleTableStart() {}
void HandleTableClear() {}
void HandleTableStop() {}
