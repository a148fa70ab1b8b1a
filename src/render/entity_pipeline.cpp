#include "render/entity_pipeline.h"

void CreateEntityPipeline() {}
void DestroyEntityPipeline() {}
