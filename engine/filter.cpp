// Read-start lists, the control's aligned-read reader, the control scaling
// factor, tag counting, binomial p-values and region scoring.
#include "brenvik.h"

// ==== Read-start lists and the control reader ====



// ==== Scaling factor, tag counting, p-values and region scoring ====
