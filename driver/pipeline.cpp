// The chromosome pipeline.
#include "pipeline.h"

#include "brenvik.h"

void runPipeline(void)
{
}
