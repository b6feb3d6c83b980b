// Windows and the mappability file, the sample's aligned-read reader, the
// signal track scan, and region assembly at a window's chosen threshold.
#include "brenvik.h"

// ==== Windows, mappability, sample reads and the signal scan ====



// ==== Region assembly ====
